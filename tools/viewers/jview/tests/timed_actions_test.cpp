// The leftist heap of timed actions: the order in which actions of equal and unequal times come out of a run
// of adds and takes, and the shape that merging and relinking give a small heap.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "jkit_testing/config_environment.h"
#include "jserver/group.h"
#include "jserver_test_support.h"
#include "jview/timed_actions.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using JServerHelpers::TimedAction;
using JServerHelpers::TimedActionHeap;

// Each action is told apart by its target, a group named by a letter.
class TimedActionHeapTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("heap.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
  }

  void add(float time, const char* tag) {
    TimedAction action;
    action.time = time;
    action.target = J::Group::create(tag, database_);
    heap_.add(std::move(action));
  }
  std::string take() { return std::string(heap_.take().target.name()); }

  // The tree as text: tag, rank, then the left and right subtrees in brackets ("-" for none).
  static std::string shape(const TimedActionHeap::Node* node) {
    if (!node) return "-";
    return std::string(node->action.target.name()) + std::to_string(node->rank) + "(" + shape(node->left.get()) +
           " " + shape(node->right.get()) + ")";
  }

  J::Database database_;
  TimedActionHeap heap_;
};

TEST_F(TimedActionHeapTest, AddsAndTakesComeOutEarliestFirstWithTiesGoingToTheFirstHeapsRoot) {
  EXPECT_TRUE(heap_.empty());
  add(1.0f, "a");
  add(3.0f, "b");
  EXPECT_EQ(take(), "a");
  add(1.0f, "c");
  add(3.0f, "d");
  add(3.0f, "e");
  add(1.0f, "f");
  add(1.0f, "g");
  EXPECT_FLOAT_EQ(heap_.earliest().time, 1.0f);
  std::vector<std::string> order;
  while (!heap_.empty()) order.push_back(take());
  // Neither the order of adding among equals (b d e) nor the second heap's root on ties (g f c e d b).
  EXPECT_EQ(order, (std::vector<std::string>{"c", "f", "g", "e", "b", "d"}));
}

TEST_F(TimedActionHeapTest, MergingRelinksTheNodesTakenFromTheLastToTheFirst) {
  add(3.0f, "a");
  EXPECT_EQ(shape(heap_.root()), "a0(- -)");
  // The one-node heap goes right of a root without a left child, whose rank is then 1.
  add(5.0f, "b");
  EXPECT_EQ(shape(heap_.root()), "a1(- b0(- -))");
  // c goes above b; then the merged subtree c outranks a's missing left child and takes its place.
  add(4.0f, "c");
  EXPECT_EQ(shape(heap_.root()), "a1(c1(- b0(- -)) -)");
  EXPECT_EQ(take(), "a");
  EXPECT_EQ(shape(heap_.root()), "c1(- b0(- -))");
}

}  // namespace
