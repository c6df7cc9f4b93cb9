// Queue tasks: a run again after every run with a yield between, self-suspension and resumption, stopping
// from outside and from inside, the recorded priority and the time the task has run.
#include "jkflow/queue_task.h"

#include <gtest/gtest.h>

#include "jsys/coop.h"

namespace {

// Counts its runs; suspends itself at one run and stops itself at another when asked to.
class CountingTask : public JtQueueTask {
 public:
  explicit CountingTask(unsigned int suspendAt = 0, unsigned int stopAt = 0)
      : JtQueueTask(true), suspendAt_(suspendAt), stopAt_(stopAt), runs_(0) {}
  // Stopping here ends the task while service() and the counters it uses still exist; once this
  // destructor returns, a virtual call no longer reaches the override.
  ~CountingTask() override { stop(); }

  unsigned int runs() const { return runs_; }

 protected:
  void service() override {
    // Counting first makes the runs start at 1, so a limit left at 0 asks for nothing.
    ++runs_;
    if (runs_ == stopAt_) stop();
    // The task halts inside this call, so its run is still unfinished while it is suspended and
    // ends only after a resume.
    if (runs_ == suspendAt_) JIF_SetTaskSuspended(taskId(), 1);
  }
  const char* taskName() const override { return "countingtask"; }

 private:
  unsigned int suspendAt_;
  unsigned int stopAt_;
  unsigned int runs_;
};

// Each run spins until the scheduler counts a few units of Utils::Time more run time for its task.
class SpinningTask : public JtQueueTask {
 public:
  SpinningTask() : JtQueueTask(false) {}
  ~SpinningTask() override { stop(); }

 protected:
  void service() override {
    // The division rounds down and the added 4 makes up for it: a frequency of 1,000,000 gives 15
    // * 4 + 4 = 64 counts, just over 4/65536 of it (about 61). A frequency below 65536 still gives
    // 4.
    const uint64_t units = JIF_ZeroBasedTimeFrequency() / 65536 * 4 + 4;
    const uint64_t before = JIF_CurrentTaskTimeCoop();
    while (JIF_CurrentTaskTimeCoop() - before < units) {
    }
  }
  const char* taskName() const override { return "spinningtask"; }
};

class QueueTaskTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(JIF_HostTasksCoop(nullptr), 0); }

  static void yieldTimes(unsigned int times) {
    for (unsigned int i = 0; i < times; ++i) JIF_YieldCoop();
  }
};

TEST_F(QueueTaskTest, RunsAgainAfterEveryYieldSuspendsItselfResumesAndStops) {
  CountingTask task(2);
  // With the caller's own priority the task gets its turn at a yield; a lower one would leave it
  // waiting.
  task.priority(JIF_TaskPriority(JIF_CurrentTaskIdCoop()));
  EXPECT_FALSE(task.running());
  ASSERT_TRUE(task.start());
  EXPECT_FALSE(task.start());
  const int id = task.taskId();
  yieldTimes(1);
  EXPECT_EQ(task.runs(), 1u);
  // Only one of these four yields adds a run: run 2 suspends the task and the others find it
  // suspended.
  yieldTimes(4);
  EXPECT_EQ(task.runs(), 2u);
  EXPECT_EQ(JIF_TaskSuspended(id), 1);

  ASSERT_EQ(JIF_SetTaskSuspended(id, 0), 0);
  yieldTimes(1);
  EXPECT_EQ(task.runs(), 2u) << "the resumed run ends first";
  yieldTimes(1);
  EXPECT_EQ(task.runs(), 3u);

  EXPECT_TRUE(task.stop());
  EXPECT_EQ(task.runs(), 3u);
  EXPECT_FALSE(task.running());
  EXPECT_EQ(JIF_TaskPriority(id), -1);
  EXPECT_FALSE(task.stop());
}

TEST_F(QueueTaskTest, StoppingASuspendedTaskEndsItWithoutAnotherRun) {
  CountingTask task(1);
  task.priority(JIF_TaskPriority(JIF_CurrentTaskIdCoop()));
  ASSERT_TRUE(task.start());
  const int id = task.taskId();
  yieldTimes(2);
  ASSERT_EQ(JIF_TaskSuspended(id), 1);
  EXPECT_TRUE(task.stop());
  EXPECT_EQ(task.runs(), 1u);
  EXPECT_EQ(JIF_TaskPriority(id), -1);
}

TEST_F(QueueTaskTest, ATaskThatStopsItselfEndsAfterThatRunAndCanStartAgain) {
  CountingTask task(0, 2);
  task.priority(JIF_TaskPriority(JIF_CurrentTaskIdCoop()));
  ASSERT_TRUE(task.start());
  // Run 2 calls stop() from within service(), so the task ends there and the remaining yields
  // change nothing.
  yieldTimes(4);
  EXPECT_EQ(task.runs(), 2u);
  EXPECT_FALSE(task.running());
  EXPECT_FALSE(task.stop());
  ASSERT_TRUE(task.start());
  // The restart keeps the counter, so this is run 3, which no longer equals the stop limit of 2;
  // the destructor ends the task.
  yieldTimes(1);
  EXPECT_EQ(task.runs(), 3u);
}

TEST_F(QueueTaskTest, TheDestructorStopsTheTask) {
  // Lives outside the block so that the scheduler can be asked about the task after its object is
  // gone.
  int id = -1;
  {
    CountingTask task(1);
    task.priority(JIF_TaskPriority(JIF_CurrentTaskIdCoop()));
    ASSERT_TRUE(task.start());
    id = task.taskId();
    yieldTimes(1);
    ASSERT_EQ(JIF_TaskSuspended(id), 1);
  }
  EXPECT_EQ(JIF_TaskPriority(id), -1);
}

TEST_F(QueueTaskTest, ThePriorityIsRecordedAndGivenToTheRunningTask) {
  CountingTask task;
  EXPECT_TRUE(task.flag());
  EXPECT_FALSE(task.noSuspend());
  task.noSuspend(true);
  EXPECT_TRUE(task.noSuspend());
  task.priority(4);
  task.priority(2);
  EXPECT_EQ(task.priority(), 2);
  ASSERT_TRUE(task.start());
  EXPECT_EQ(JIF_TaskPriority(task.taskId()), 2);
  EXPECT_EQ(task.runs(), 0u) << "a task below the caller's priority waits";
  task.priority(1);
  EXPECT_EQ(task.priority(), 1);
  EXPECT_EQ(JIF_TaskPriority(task.taskId()), 1);
  EXPECT_TRUE(task.stop());
}

TEST_F(QueueTaskTest, TheRunTimeAddsUpAfterEveryRun) {
  SpinningTask task;
  EXPECT_FALSE(task.flag());
  task.priority(JIF_TaskPriority(JIF_CurrentTaskIdCoop()));
  EXPECT_EQ(task.runTime(), Utils::Time());
  // Taken before the start, so the elapsed time covers all of the task's runs and bounds its run
  // time.
  const double before = JIF_ZeroBasedTime();
  ASSERT_TRUE(task.start());
  yieldTimes(1);
  const Utils::Time first = task.runTime();
  EXPECT_GT(first, Utils::Time());
  yieldTimes(1);
  EXPECT_GE(task.runTime(), first);
  EXPECT_LE(static_cast<double>(task.runTime()), JIF_ZeroBasedTime() - before + 1.0 / 65536.0);
  EXPECT_TRUE(task.stop());
}

}  // namespace
