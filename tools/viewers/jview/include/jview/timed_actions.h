// The viewer's timed actions: what a door does a while after it was opened (play its animation back, close
// its portal), kept in a leftist heap ordered by the time each is due, earliest first. Merging takes, of two
// roots due at the same time, the first heap's: the heap held before an add, the left subtree at a take.
#pragma once

#include <memory>

#include "jserver/object.h"

namespace JServerHelpers {

struct TimedAction {
  float time = 0.0f;     // the application time at which it is due
  J::Object target;      // the animation bundle or cluster instance played on, or an empty handle
  J::Object animation;   // or an empty handle
  bool forwards = true;  // from start to end, else from end to start
  J::Object portal;      // or an empty handle
  bool active = false;   // the active flag that the portal is given
};

class TimedActionHeap {
 public:
  struct Node {
    explicit Node(TimedAction taken) : action(std::move(taken)) {}

    TimedAction action;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    int rank = 0;
  };


  bool empty() const { return root_ == nullptr; }
  // The earliest action; only when not empty.
  const TimedAction& earliest() const { return root_->action; }
  void add(TimedAction action);
  // Removes the earliest action and hands it back; only when not empty.
  TimedAction take();

  // The heap's shape, for its tests.
  const Node* root() const { return root_.get(); }

 private:
  std::unique_ptr<Node> root_;
};

}  // namespace JServerHelpers
