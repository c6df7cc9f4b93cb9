// Messages, events, clients and scopes: the messages' texts, the events' order, clients that start once the
// world activates them, scopes that register, the scope's process object that re-posts itself until a pass
// leaves the live seeds as they were, the announcement of loads that stalled the render task, asset tokens
// and preloads.
#include <gtest/gtest.h>

#include "jkflow/packet.h"
#include "jkworld/api_message.h"
#include "jkworld/client.h"
#include "jkworld/event.h"
#include "jkworld/path_seed.h"
#include "jkworld/scope.h"
#include "jkworld/world.h"
#include "jsys/coop.h"
#include "load_support.h"
#include "message_listener.h"
#include "store_test_support.h"
#include "world_chain.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using WorldTest::ApiListener;
using WorldTest::CellChain;

// Three types have a text of their own and the rest share the unknown text, so a newly named type
// has to be moved in this table. The second half fills a message and copies it: the subject and
// both floats come across, and the argument, which was left unset, is still invalid in the copy.
TEST(ApiMessages, NameTheirTypeAndCopyTheirReferencesAndFloats) {
  const struct {
    JtAPIMessage::Type type;
    const char* text;
  } cases[] = {{JtAPIMessage::kScope, "API Message, scope"},
               {JtAPIMessage::kEnterBounds, "API Message, enter bounds"},
               {JtAPIMessage::kExitBounds, "API Message, exit bounds"},
               {JtAPIMessage::kLoaded, "API Message, unknown type"},
               {JtAPIMessage::kRenderLoad, "API Message, unknown type"},
               {JtAPIMessage::kClumpPreloaded, "API Message, unknown type"}};
  for (const auto& c : cases) EXPECT_STREQ(static_cast<const char*>(JtAPIMessage(c.type).asString()), c.text);
  JtProtector<JtMover> mover(new JtMover);
  JtAPIMessage message(JtAPIMessage::kAnimationFinished);
  message.subject(mover->self());
  message.arg1(1.5f);
  message.arg2(-2.0f);
  const JtAPIMessage copy(message);
  EXPECT_EQ(copy.type(), 5u);
  EXPECT_TRUE(copy.subject() == mover->self());
  EXPECT_FALSE(copy.argument().valid());
  EXPECT_EQ(copy.arg1(), 1.5f);
  EXPECT_EQ(copy.arg2(), -2.0f);
}

// Both comparisons look at the time alone: two events at time 0 with different types are equal,
// and each is <= the other.
TEST(Events, OrderByTimeWhateverTheirKind) {
  const JtEvent early(Utils::Time(-1), JtEvent::kNone);
  const JtEvent now(Utils::Time(0), static_cast<JtEvent::eventType>(3));
  const JtEvent alsoNow(Utils::Time(0), JtEvent::kNone);
  EXPECT_TRUE(now == alsoNow);
  EXPECT_TRUE(early <= now);
  EXPECT_FALSE(now <= early);
  EXPECT_TRUE(now <= alsoNow);
  EXPECT_FALSE(early.act());
  // The copy takes over type 3, and changing its time afterwards moves it behind the original
  // without touching the type.
  JtEvent moved(now);
  moved.time(Utils::Time(0.5));
  EXPECT_TRUE(now <= moved);
  EXPECT_EQ(moved.type(), 3);
}

// Before activateClient() both clients refuse to start. The call supplies the host name, so the
// second client, made with a null name, answers "host" afterwards.
TEST(Clients, AClientStartsOnlyOnceTheWorldHasActivatedItAndTheFirstIsTheDefaultAndIsHeldOnce) {
  JtWorld* world = JtWorld::theWorld();
  JtClient first(nullptr, nullptr, "old");
  JtClient second(nullptr, nullptr, nullptr);
  EXPECT_FALSE(first.start());
  EXPECT_FALSE(static_cast<JtClientBase&>(first).start()) << "the base never starts";
  world->add(&first);
  world->add(&second);
  world->add(&first);
  EXPECT_EQ(world->defaultClient(), &first);
  world->activateClient("host");
  EXPECT_TRUE(first.start());
  EXPECT_TRUE(second.start());
  EXPECT_STREQ(static_cast<const char*>(second.hostname()), "host");
  EXPECT_NE(second.netman(), nullptr);
  // One remove must undo both adds of the first client; otherwise it would still be the default
  // here instead of the second.
  world->remove(&first);
  EXPECT_EQ(world->defaultClient(), &second);
  world->remove(&second);
  EXPECT_EQ(world->defaultClient(), nullptr) << "a client added twice is held once";
  // The world no longer holds this client, and removing it again has to be harmless.
  world->remove(&first);
}

// The world is given plain pointers and the test deletes the client itself. An entry left over
// from the second add would dangle, and the activation and the flush at the end are there to run
// after the delete.
TEST(Clients, AClientAddedTwiceAndRemovedOnceIsGoneBeforeItIsDeleted) {
  JtWorld* world = JtWorld::theWorld();
  JtClient* client = new JtClient(nullptr, nullptr, "twice");
  world->add(client);
  world->add(client);
  world->remove(client);
  delete client;
  EXPECT_EQ(world->defaultClient(), nullptr);
  world->activateClient("host");
  world->flushLoadQueue();
}

// The second seed is generated from the first for the same cell and shares its path id. Removing
// the client expires both and takes them out of the active count, although the two references here
// still keep the objects alive.
TEST(Clients, RemovingAClientExpiresItsSeeds) {
  CellChain chain(1);
  JtClient client(nullptr, nullptr, "");
  JtWorld::theWorld()->add(&client);
  Utils::Ref<JtActivePathSeed> seed = JtActivePathSeed::create(chain.cells[0], &client);
  Utils::Ref<JtActivePathSeed> other = seed->generate(chain.cells[0]);
  EXPECT_EQ(other->pathId(), seed->pathId());
  EXPECT_EQ(JtActivePathSeed::activeCount(), 2u);
  JtWorld::theWorld()->remove(&client);
  EXPECT_TRUE(seed->expired());
  EXPECT_TRUE(other->expired());
  EXPECT_EQ(JtActivePathSeed::activeCount(), 0u);
}

// Fixture with a chain of four cells, one client held by the world and a listener for the
// messages. The tests drive the loader by hand through service(), so each pass happens at a known
// point.
class ScopeLoading : public ::testing::Test {
 protected:
  ScopeLoading() {
    world->add(&client);
    world->loadTask().started(true);
  }
  ~ScopeLoading() override {
    // The client leaves the world here, while it is still alive: members are destroyed after this
    // body has run. The queue is emptied before the task is marked as not started, so the next
    // test finds the shared world with no requests.
    world->remove(&client);
    world->loadTask().flush();
    world->loadTask().started(false);
  }

  JtWorld* world = JtWorld::theWorld();
  JtClient client{nullptr, nullptr, ""};
  CellChain chain{4};
  ApiListener listener;
};

// A scope registers when it is made with a mover and leaves when its last reference goes. With the
// mover in cell 1 and a depth of 1, the cells in scope are 0, 1 and 2, hence the count of 3.
TEST_F(ScopeLoading, AScopeCountsFromItsMakingForAMoverToItsDestruction) {
  JtProtector<JtMover> centre = chain.moverIn(1);
  JtOIDRef<JtScope> scope = (new JtScope(centre->self(), 1))->self();
  ASSERT_EQ(world->scopes().count(), 1u);
  EXPECT_EQ(world->scopes()[0], &*JtProtector<JtScope>(scope.demand()));
  EXPECT_EQ(world->scopeCountdown(), 0.0f);
  world->updateScopeCells();
  EXPECT_EQ(world->scopeCellCount(), 3u);
  JtOIDRef<JtScope> blank = (new JtScope)->self();
  EXPECT_EQ(world->scopes().count(), 1u) << "a scope without a mover does not register";
  // Destroying a scope that did not register must leave the other scope's cells alone.
  blank.invalidate();
  EXPECT_EQ(world->scopeCellCount(), 3u);
  scope.invalidate();
  EXPECT_EQ(world->scopes().count(), 0u);
  EXPECT_EQ(world->scopeCellCount(), 0u) << "the scope left and the cells were recomputed at once";
}

TEST_F(ScopeLoading, TheProcessObjectRepostsUntilAPassLeavesTheSeedsThenReportsOnce) {
  JtProtector<JtMover> centre = chain.moverIn(0);
  JtOIDRef<JtScope> scope = (new JtScope(centre->self(), 0))->self();
  scope->startLoad();
  EXPECT_EQ(JtActivePathSeed::activeCount(), 2u);
  // The mover goes from cell 0 to cell 3 after the seeds were laid but before any pass has run.
  // The first pass therefore finds different seeds to lay and posts a copy of the process object;
  // the second finds them unchanged and sends the loaded message.
  centre->parent(chain.cells[3]->root(), false, false);
  unsigned int runs = 0;
  // The bound of 100 ends the loop should the process object keep posting itself; the trace below
  // then shows the surplus passes.
  while (world->loadTask().queued() > 0 && runs < 100) {
    world->loadTask().service();
    ++runs;
  }
  const std::vector<ApiListener::Heard> done = listener.of(JtAPIMessage::kLoaded);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(done[0].subject == scope);
  EXPECT_EQ(world->loadTask().readTrace(), std::string("SS")) << "the copy posted by the pass that changed the "
                                                               "seeds ran once more; the cells and movers were "
                                                               "in memory and loaded nothing";
}

// Without a cell there is nothing to seed, so the first pass already leaves the seeds as they
// were: one request is queued, it runs, and no copy follows.
TEST_F(ScopeLoading, AScopeWhoseMoverHasNoCellReportsOnTheFirstPass) {
  JtProtector<JtMover> loose(new JtMover);
  JtOIDRef<JtScope> scope = (new JtScope(loose->self(), 2))->self();
  scope->startLoad();
  EXPECT_EQ(world->loadTask().queued(), 1u);
  world->loadTask().service();
  EXPECT_EQ(world->loadTask().queued(), 0u);
  EXPECT_EQ(listener.of(JtAPIMessage::kLoaded).size(), 1u);
}

// The announcement depends on two things: the object's kind, which lets the mover through and not
// the packet, and whether the current task is the one registered as the render task.
TEST(DemandLoads, OnlyWorldObjectsLoadedOnTheRenderTaskAreAnnounced) {
  ApiListener listener;
  JtWorld* world = JtWorld::theWorld();
  JtProtector<JtMover> mover(new JtMover);
  JtProtector<JtPacket> packet(new JtPacket(4));
  ASSERT_EQ(JIF_HostTasksCoop(nullptr), 0);
  world->renderThreadId(static_cast<unsigned int>(JIF_CurrentTaskIdCoop()));
  JtWorld::onDemandEnd(mover->self(), nullptr);
  JtWorld::onDemandEnd(packet->self(), nullptr);
  ASSERT_EQ(listener.heard.size(), 1u) << "announced at once, before any pump";
  EXPECT_EQ(listener.heard[0].type, 6u);
  EXPECT_TRUE(listener.heard[0].subject == mover->self());
  // An id five away from the current one makes this task count as some other task than the
  // renderer.
  world->renderThreadId(static_cast<unsigned int>(JIF_CurrentTaskIdCoop()) + 5);
  JtWorld::onDemandEnd(mover->self(), nullptr);
  EXPECT_EQ(listener.heard.size(), 1u) << "a load on another task stalled no rendering";
  // The world is shared by the tests, so the render task id must not stay behind.
  world->renderThreadId(0);
}

TEST(AssetTokens, ATokenCountsItsUsesAndReleasesItsAssetsWithTheLast) {
  JtWorld* world = JtWorld::theWorld();
  CellChain chain(2);
  const JtOIDRefBase token = chain.cells[0]->self();
  const JtOIDRefBase other = chain.cells[1]->self();
  JtProtector<JtMover> asset(new JtMover);
  // The first check answers false but makes the token known, and the second answers true; each
  // counts one use, so two removals are needed below. Interning under a token that is already
  // known adds no use.
  EXPECT_FALSE(world->checkToken(token));
  EXPECT_TRUE(world->checkToken(token));
  EXPECT_TRUE(world->internAsset(asset->self(), token));
  EXPECT_TRUE(world->internAsset(asset->self(), other));
  EXPECT_EQ(world->assetManager().assetCount(), 1u) << "one record, shared by both tokens";
  // The asset's count goes by tokens, not by uses: the first token has two uses and still adds
  // one, and the other token adds the second.
  EXPECT_EQ(world->assetManager().asset(asset->self())->refCount, 2);
  world->removeToken(token);
  EXPECT_TRUE(world->assetManager().known(token));
  world->removeToken(token);
  EXPECT_FALSE(world->assetManager().known(token));
  EXPECT_EQ(world->assetManager().asset(asset->self())->refCount, 1);
  // This token was made known by internAsset() alone, so a single removal releases it and with it
  // the asset's last reference. The repeated removal below meets an unknown token and must do
  // nothing.
  world->removeToken(other);
  EXPECT_EQ(world->assetManager().assetCount(), 0u);
  world->removeToken(other);
}

TEST(Preloads, APreloadWithNothingSeededEndsAtOnceAndOneWithSeedsWhenTheyAreGone) {
  JtWorld* world = JtWorld::theWorld();
  // A value no preload here would give, so that the zero below proves it was written.
  unsigned int remaining = 99;
  EXPECT_EQ(world->preloadScope(&remaining, 3), 0u);
  EXPECT_EQ(remaining, 0u);
  EXPECT_FALSE(JtWorld::preloading());
  EXPECT_EQ(world->loaderMipLevel(), 3u);
  EXPECT_EQ(world->loadTask().priority(), 2) << "the preload lets the loader run";

  CellChain chain(3);
  JtClient client(nullptr, nullptr, "");
  world->add(&client);
  world->loadTask().started(true);
  JtProtector<JtMover> centre = chain.moverIn(1);
  JtOIDRef<JtScope> scope = (new JtScope(centre->self(), 0))->self();
  // The mover stands in the middle cell of three, and even a depth of 0 gives three seeds: the
  // cell and its two neighbours.
  world->preloadScope(&remaining, 0);
  EXPECT_EQ(remaining, 3u);
  EXPECT_TRUE(JtWorld::preloading());
  // The flush drops the seeds but the test does not take the preload as ended by that. The client
  // goes next, so the following preloadScope() has nothing to seed, reports zero and ends it.
  world->flushLoadQueue();
  EXPECT_EQ(JtActivePathSeed::activeCount(), 0u);
  world->remove(&client);
  world->preloadScope(&remaining, 0);
  EXPECT_EQ(remaining, 0u);
  EXPECT_FALSE(JtWorld::preloading());
  world->stopLoader();
  world->loadTask().started(false);
  world->loaderMipLevel(0);
}

TEST(Statistics, ThePreloadFiguresCountSeedsAndRequestsAndReadTheTrace) {
  JtWorld* world = JtWorld::theWorld();
  world->loadTask().started(true);
  // Reads out the letters left by earlier tests, so that the trace in the figures holds this
  // test's requests alone.
  world->loadTask().readTrace();
  LoadTest::Journal journal;
  LoadTest::post(world->loadTask(), new LoadTest::RecordedRequest(journal, 'Z', JtLoadObject::kScopeCell, 0));
  LoadTest::post(world->loadTask(), new LoadTest::RecordedRequest(journal, 'Y', JtLoadObject::kScopeCell, 1));
  // One call runs one request: the one posted with 0 goes first and leaves its "Z" in the trace,
  // while the one posted with 1 stays queued and is the single request counted.
  world->loadTask().service();
  JtWorldPreloadStats stats;
  world->getPreloadStats(stats);
  EXPECT_EQ(stats.activeSeeds, 0u);
  EXPECT_EQ(stats.queuedRequests, 1u);
  EXPECT_STREQ(stats.trace, "Z");
  // Drops the waiting request while the journal it was made with still exists.
  world->loadTask().flush();
  world->loadTask().started(false);
  JtWorldMemoryStats memory;
  world->getMemoryStats(memory);
  EXPECT_GT(memory.allocated, 0u);
}

}  // namespace
