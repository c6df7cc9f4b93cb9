// The loader's queue and runs: order by class, priority and posting; the runs' limits; expired requests;
// the trace; flushing; requests dropped by a task that is not started.
#include "jkworld/load_task.h"

#include <gtest/gtest.h>

#include "jkworld/world.h"
#include "jsys/coop.h"
#include "load_support.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using LoadTest::DrivenTask;
using LoadTest::Journal;
using LoadTest::post;
using LoadTest::RecordedRequest;

// Each case gives a letter, a class number and a priority for every request, in the order of
// posting. Smaller numbers are served first in both keys.
TEST(LoadTask, RunsTheLowestClassFirstThenTheLowestPriorityThenInTheOrderPosted) {
  struct Case {
    const char* name;
    std::vector<std::tuple<char, int, unsigned int>> posted;
    const char* order;
  };
  // In "mixed", G leads with class 0 in spite of its priority 50. Class 2 follows: E with priority
  // 3, then B, C and H, which share priority 4 and keep their posting order. A and F of class 8
  // come next and D of class 9 last, giving GEBCHAFD.
  const Case cases[] = {
      {"priorities within a class", {{'A', 2, 7}, {'B', 2, 5}}, "BA"},
      {"a lower class posted later", {{'A', 2, 7}, {'B', 2, 5}, {'C', 1, 9}}, "CBA"},
      {"equal keys", {{'A', 3, 1}, {'B', 3, 1}, {'C', 3, 1}, {'D', 3, 1}, {'E', 3, 1}, {'F', 3, 1}}, "ABCDEF"},
      {"mixed",
       {{'A', 8, 0}, {'B', 2, 4}, {'C', 2, 4}, {'D', 9, 1}, {'E', 2, 3}, {'F', 8, 0}, {'G', 0, 50}, {'H', 2, 4}},
       "GEBCHAFD"},
  };
  for (const Case& c : cases) {
    // The journal is declared before the task so that it is destroyed after it: requests still
    // queued when the task goes count themselves in the journal from their destructors.
    Journal journal;
    DrivenTask task;
    for (const auto& [letter, pClass, priority] : c.posted) {
      post(task, new RecordedRequest(journal, letter, static_cast<JtLoadObject::loadPriority>(pClass), priority));
    }
    EXPECT_EQ(task.queued(), c.posted.size()) << c.name;
    // The requests answer true from execute unless told otherwise, and one such answer ends a run.
    // The number of runs therefore equals the number of requests.
    EXPECT_EQ(task.drain(), c.posted.size()) << c.name << ": one loading request a run";
    EXPECT_EQ(journal.events, c.order) << c.name;
    EXPECT_EQ(journal.destroyed, static_cast<int>(c.posted.size())) << c.name;
  }
}

// With equal keys throughout, only the posting order can decide. The letters repeat every 26
// requests, so a swap shows unless the two lie a multiple of 26 apart.
TEST(LoadTask, ManyEqualKeysComeOutInTheOrderPosted) {
  Journal journal;
  DrivenTask task;
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    const char letter = static_cast<char>('A' + i % 26);
    expected += letter;
    post(task, new RecordedRequest(journal, letter, JtLoadObject::kScopeCell, 0));
  }
  task.drain();
  EXPECT_EQ(journal.events, expected);
}

// The R requests take priorities 10 to 20 and answer false, as targets already in memory do. Each
// X shares the priority of the R posted just before it and so comes right after it, which gives
// RxRxRx and then seven more R. The eleventh R waits for the next run.
TEST(LoadTask, ARunEndsAfterTenCheapAnswersAndExpiredRequestsDoNotCount) {
  Journal journal;
  DrivenTask task;
  for (int i = 0; i < 11; ++i) {
    post(task, new RecordedRequest(journal, 'R', JtLoadObject::kScopeCell, 10 + i, false));
    if (i < 3) {
      // This request would answer true and end the run if it were executed. Being expired, it is
      // only cleaned up, which the journal shows as a lower-case x.
      RecordedRequest* stale = new RecordedRequest(journal, 'X', JtLoadObject::kScopeCell, 10 + i, true);
      stale->expired(true);
      post(task, stale);
    }
  }
  task.service();
  EXPECT_EQ(journal.events, "RxRxRxRRRRRRR") << "ten resident targets and three expired requests in one run";
  EXPECT_EQ(task.queued(), 1u);
  task.service();
  EXPECT_EQ(journal.events, "RxRxRxRRRRRRRR");
  EXPECT_EQ(task.queued(), 0u);
  EXPECT_EQ(journal.destroyed, 14);
}

TEST(LoadTask, TheTraceKeepsThirtyOneLettersOfLoadingRequestsUntilItIsRead) {
  Journal journal;
  DrivenTask task;
  for (int i = 0; i < 35; ++i) {
    post(task, new RecordedRequest(journal, static_cast<char>('A' + i % 26), JtLoadObject::kScopeCell, i));
  }
  // Neither of these two may show in the trace: the first loads nothing, and a zero letter would
  // end the C string at the place where it was written.
  post(task, new RecordedRequest(journal, 'z', JtLoadObject::kScopeCell, 99, false));
  post(task, new RecordedRequest(journal, '\0', JtLoadObject::kLevelOfDetail, 0));
  task.drain();
  EXPECT_STREQ(task.readTrace(), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE");
  EXPECT_STREQ(task.readTrace(), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE") << "the letters stay until a run overwrites";
  post(task, new RecordedRequest(journal, 'Q', JtLoadObject::kScopeCell, 0));
  task.drain();
  EXPECT_STREQ(task.readTrace(), "Q") << "a run after the reading starts the trace again";
  task.service();
  EXPECT_STREQ(task.readTrace(), "") << "a run that loads nothing shortens the trace to what it wrote";
}

TEST(LoadTask, FlushReleasesEveryQueuedRequestUnexecuted) {
  Journal journal;
  {
    // The inner block ends the task while the journal is still there to be read. After post the
    // task holds the only reference, so flushing destroys the requests at once and the count can
    // be checked right away.
    DrivenTask task;
    for (int i = 0; i < 5; ++i) post(task, new RecordedRequest(journal, 'A', JtLoadObject::kScopeCell, i));
    task.flush();
    EXPECT_EQ(task.queued(), 0u);
    EXPECT_EQ(journal.destroyed, 5);
    post(task, new RecordedRequest(journal, 'B', JtLoadObject::kScopeCell, 0));
  }
  // Both execute and cleanup add a letter, so the empty text shows that neither flush nor the
  // destructor calls them.
  EXPECT_EQ(journal.events, "");
  EXPECT_EQ(journal.destroyed, 6) << "the task's destruction releases what is still queued";
}

TEST(LoadTask, ATaskThatIsNotStartedDropsRequests) {
  Journal journal;
  // A plain JtLoadTask is used because the constructor of DrivenTask already marks the task
  // started. The request dies as soon as post gives up its own reference.
  JtLoadTask task;
  post(task, new RecordedRequest(journal, 'A', JtLoadObject::kScopeCell, 0));
  EXPECT_EQ(task.queued(), 0u);
  EXPECT_EQ(journal.destroyed, 1);
}

TEST(LoadTask, TheWorldDropsRequestsBeforeStartAndAfterTerminateAndRunsThemBetween) {
  // Here the loader runs as a cooperative task of its own and is not driven by service(), so the
  // hosting has to be in place before the world starts it.
  ASSERT_EQ(JIF_HostTasksCoop(nullptr), 0);
  JtWorld* world = JtWorld::theWorld();
  Journal journal;
  Utils::Ref<JtLoadObject> early(new RecordedRequest(journal, 'A', JtLoadObject::kScopeCell, 0));
  world->postLoadRequest(early.get());
  // Giving up the test's reference destroys the request only if the world kept none, which is what
  // the count checks.
  early = nullptr;
  EXPECT_EQ(journal.destroyed, 1);
  world->start();
  ASSERT_TRUE(world->loaderActive());
  Utils::Ref<JtLoadObject> queued(new RecordedRequest(journal, 'B', JtLoadObject::kScopeCell, 0));
  world->postLoadRequest(queued.get());
  queued = nullptr;
  EXPECT_EQ(journal.events, "B") << "posting resumes the task, which outranks the caller at priority 4";
  EXPECT_EQ(JIF_TaskSuspended(world->loadTask().taskId()), 1) << "with nothing left the task suspends itself";
  world->terminateLoader();
  Utils::Ref<JtLoadObject> late(new RecordedRequest(journal, 'C', JtLoadObject::kScopeCell, 0));
  world->postLoadRequest(late.get());
  late = nullptr;
  // All three requests are gone, but only B, posted between start and terminateLoader, was
  // executed.
  EXPECT_EQ(journal.destroyed, 3);
  EXPECT_EQ(journal.events, "B");
}

// Lets the loader at the background priority run once: the caller steps below it for one yield.
void letTheBackgroundRun() {
  const int self = JIF_CurrentTaskIdCoop();
  const int priority = JIF_TaskPriority(self);
  // The background loader has priority 2, so at 1 the caller yields to it.
  JIF_SetTaskPriority(self, 1);
  JIF_YieldCoop();
  // Without the old priority back, the caller would stay below the loader, and later posts would
  // run at once instead of waiting.
  JIF_SetTaskPriority(self, priority);
}

TEST(LoadTask, AnUrgentRequestRaisesTheTaskUntilAnOrdinaryOneIsReached) {
  ASSERT_EQ(JIF_HostTasksCoop(nullptr), 0);
  JtWorld* world = JtWorld::theWorld();
  world->start();
  // start alone leaves the task at priority 4, above the caller; startLoader puts it at the
  // background priority 2, and stopLoader brings it back to 4.
  world->startLoader();
  const int id = world->loadTask().taskId();
  EXPECT_EQ(JIF_TaskPriority(id), 2);
  Journal journal;
  post(world->loadTask(), new RecordedRequest(journal, 'U', JtLoadObject::kUrgent, 0));
  EXPECT_EQ(journal.events, "U") << "the raised loader runs at once";
  EXPECT_EQ(JIF_TaskPriority(id), 4);
  EXPECT_TRUE(world->loadTask().urgent());
  // The loader is still at 4 from the urgent request, so it resumes on this post. It meets an
  // ordinary request, lowers itself to 2 before executing it and so loses its turn to the caller.
  // That is why the journal still reads "U" here and "UO" only after the caller has stepped below
  // it.
  post(world->loadTask(), new RecordedRequest(journal, 'O', JtLoadObject::kWhileRendering, 0));
  EXPECT_EQ(JIF_TaskPriority(id), 2) << "reaching an ordinary request drops the loader below the caller";
  EXPECT_FALSE(world->loadTask().urgent());
  EXPECT_EQ(journal.events, "U");
  letTheBackgroundRun();
  EXPECT_EQ(journal.events, "UO");
  EXPECT_EQ(world->loadTask().priority(), 2) << "the recorded priority stays the background one";
  world->stopLoader();
  EXPECT_EQ(JIF_TaskPriority(id), 4);
  world->terminateLoader();
}

}  // namespace
