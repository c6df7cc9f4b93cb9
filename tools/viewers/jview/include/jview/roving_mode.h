// The viewer's roving mode: a walk-through with doors. While it is on, the doors' portals are closed and the
// door objects that come near the camera are listed as pending animations; playing one opens its portal and
// the door, plays the door back eight seconds later and closes the portal a second after that.
#pragma once

#include <functional>
#include <vector>

#include "jserver/instance.h"
#include "jview/doors.h"
#include "jview/timed_actions.h"

namespace JServerHelpers {

class RovingMode {
 public:
  // Shows a line on the screen.
  using MessageSink = std::function<void(const char* message)>;

  explicit RovingMode(MessageSink addMessage) : addMessage_(std::move(addMessage)) {}

  bool on() const { return on_; }
  // The r key: turned on it closes the doors' portals, turned off it reopens the portals.
  void switchMode();
  // The space key, also while the mode is off: plays every pending animation and times what follows.
  void playPending();
  // Another instance entered the camera's surroundings: listed when it belongs to a door whose portal is
  // closed, only while the mode is on.
  void onEnter(const J::Instance& other);
  // It left them: its first entry goes.
  void onLeave(const J::Instance& other);
  // Every tick: runs the timed actions due at the application time, then shows the pending list when it
  // changed.
  void onTick(double time);

  const std::vector<PendingAnimation>& pending() const { return pending_; }
  const TimedActionHeap& timedActions() const { return timedActions_; }

 private:
  void play(const PendingAnimation& pending);
  void remove(const PendingAnimation& pending);
  void runDueActions(float time);
  void showPending();

  MessageSink addMessage_;
  bool on_ = false;
  std::vector<PendingAnimation> pending_;
  TimedActionHeap timedActions_;
  bool pendingChanged_ = false;
};

}  // namespace JServerHelpers
