// Listener lists: the newest listener is called first, a non-zero answer ends the posting, and listeners may
// change the list, post to it again or destroy it while they are called.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "jemanager/event_listener.h"
#include "jemanager/listener_list.h"

namespace {

using JEditor::KeyEvent;
using JEditor::KeyListener;
using JEditor::ListenerListBase;

std::string journal;

class Recorder : public KeyListener {
 public:
  explicit Recorder(char name) : name_(name) {}
  void attached() override { ++attachedCount; }
  void detached() override { ++detachedCount; }
  int onEvent(KeyEvent&) override {
    journal += name_;
    if (action) action();
    return answer;
  }
  std::function<void()> action;
  int answer = 0;
  int attachedCount = 0;
  int detachedCount = 0;

 private:
  char name_;
};

class ListenerListTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  int post() { return list->postEvent(event); }
  // Declared before the list: a listener outlives the lists that hold it.
  Recorder a{'a'}, b{'b'}, c{'c'}, d{'d'};
  std::unique_ptr<ListenerListBase> list = std::make_unique<ListenerListBase>();
  KeyEvent event{JEditor::kKeyPressed, 65};
};

TEST_F(ListenerListTest, NewestFirstAndANonZeroAnswerStopsThePosting) {
  b.answer = 5;
  EXPECT_EQ(post(), 0);
  list->addListener(a);
  list->addListener(b);
  EXPECT_EQ(post(), 5);
  EXPECT_EQ(journal, "b");
  list->addListener(c);
  list->addListener(a);  // moves to the front
  journal.clear();
  EXPECT_EQ(post(), 5);
  EXPECT_EQ(journal, "acb");
  EXPECT_EQ(a.attachedCount, 2);
  EXPECT_EQ(a.detachedCount, 1);
  EXPECT_TRUE(list->removeListener(b));
  EXPECT_FALSE(list->removeListener(b));
  journal.clear();
  EXPECT_EQ(post(), 0);
  EXPECT_EQ(journal, "ac");
}

TEST_F(ListenerListTest, RemovalsDuringAPostingTakeEffectAtOnce) {
  for (Recorder* r : {&a, &b, &c, &d}) list->addListener(*r);
  // Called d, c, b, a: c removes itself and b; the posting goes on with a.
  c.action = [&] {
    EXPECT_TRUE(list->removeListener(c));
    EXPECT_TRUE(list->removeListener(b));
    EXPECT_EQ(c.detachedCount, 1);
  };
  EXPECT_EQ(post(), 0);
  EXPECT_EQ(journal, "dca");
  EXPECT_EQ(b.detachedCount, 1);
  journal.clear();
  EXPECT_EQ(post(), 0);
  EXPECT_EQ(journal, "da");
  EXPECT_TRUE(list->removeListener(a));
  EXPECT_TRUE(list->removeListener(d));
  EXPECT_TRUE(list->empty());
}

TEST_F(ListenerListTest, AdditionsAreNotCalledByTheRunningPosting) {
  list->addListener(a);
  a.action = [&] { list->addListener(b); };
  EXPECT_EQ(post(), 0);
  EXPECT_EQ(journal, "a");
  a.action = nullptr;
  journal.clear();
  EXPECT_EQ(post(), 0);
  EXPECT_EQ(journal, "ba");
}

TEST_F(ListenerListTest, ANestedPostingOnTheSameListCallsEveryoneAndTheOuterGoesOn) {
  for (Recorder* r : {&a, &b, &c}) list->addListener(*r);
  int depth = 0;
  b.action = [&] {
    if (depth++ > 0) return;
    journal += '(';
    EXPECT_TRUE(list->removeListener(a));
    post();
    journal += ')';
  };
  EXPECT_EQ(post(), 0);
  EXPECT_EQ(journal, "cb(cb)");
  journal.clear();
  depth = 1;
  EXPECT_EQ(post(), 0);
  EXPECT_EQ(journal, "cb");
}

TEST_F(ListenerListTest, DestroyedFromInsideAListenerTheListTellsEachLiveListenerOnce) {
  b.answer = 3;
  for (Recorder* r : {&a, &b, &c}) list->addListener(*r);
  int depth = 0;
  c.action = [&] {
    if (depth++ == 0) {
      list->removeListener(a);
      post();  // the inner posting is under way when the list goes
    } else {
      list.reset();
    }
  };
  EXPECT_EQ(post(), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(journal, "cc");
  for (Recorder* r : {&a, &b, &c}) {
    EXPECT_EQ(r->attachedCount, 1);
    EXPECT_EQ(r->detachedCount, 1);
  }
}

}  // namespace
