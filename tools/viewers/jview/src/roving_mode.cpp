/*
 * Queues the door animations of instances that come near and plays them on request. onEnter and
 * onLeave keep the queue; playPending empties it, opening portals at once and putting the later
 * closings into timedActions_. onTick then runs the closings that have come due and prints the
 * queue once after a change.
 */
#include "jview/roving_mode.h"

#include <algorithm>

#include "jserver/animation.h"
#include "jserver/application.h"

namespace JServerHelpers {

namespace {

// After a door was opened: it closes again, and a second after it has closed so does its portal.
constexpr float kDoorOpenFor = 8.0f;
constexpr float kPortalClosesAfter = 9.0f;

void setActive(const J::Object& portal, bool active) {
  J::PortalInstance door = J::PortalInstance::cast(portal);
  if (door.valid()) door.setActive(active);
}

}  // namespace

// Only onEnter looks at the mode, so after switching off, queued entries can still be played and
// timed closings still run.
void RovingMode::switchMode() {
  on_ = !on_;
  if (on_) {
    closeDoorPortals();
    addMessage_("Roving Mode on");
  } else {
    reopenPortals();
    addMessage_("Roving Mode off");
  }
}

// Ends because play takes out an entry equal to the front, so each pass shortens the queue by one.
void RovingMode::playPending() {
  while (!pending_.empty()) play(pending_.front());
}

void RovingMode::play(const PendingAnimation& pending) {
  // A copy: removing the entry at the end frees the one given.
  const PendingAnimation played = pending;
  setActive(played.portal, true);
  playOn(played.target, played.animation, true);
  const float now = static_cast<float>(J::Application::app().time());
  // Played at 10, the door swings back at 18; with a 2 second animation it is shut at 20 and the
  // portal closes at 2 + 10 + 9 = 21.
  timedActions_.add({now + kDoorOpenFor, played.target, played.animation, false, J::Object(), false});
  if (played.portal.valid()) {
    const J::Animation animation = J::Animation::cast(played.animation);
    const float length = animation.endTime() - animation.startTime();
    timedActions_.add({length + now + kPortalClosesAfter, J::Object(), J::Object(), false, played.portal, false});
  }
  remove(played);
}

void RovingMode::remove(const PendingAnimation& pending) {
  const auto found = std::find(pending_.begin(), pending_.end(), pending);
  if (found == pending_.end()) return;
  pending_.erase(found);
  pendingChanged_ = true;
}

void RovingMode::onEnter(const J::Instance& other) {
  if (!on_) return;
  PendingAnimation pending;
  if (!doorAnimationOf(other, pending)) return;
  pending_.push_back(pending);
  pendingChanged_ = true;
}

void RovingMode::onLeave(const J::Instance& other) {
  PendingAnimation leaving;
  leaving.instance = other;
  remove(leaving);
}

void RovingMode::onTick(double time) {
  runDueActions(static_cast<float>(time));
  if (pendingChanged_) showPending();
}

void RovingMode::runDueActions(float time) {
  // An action due exactly now runs too.
  while (!timedActions_.empty() && !(timedActions_.earliest().time > time)) {
    const TimedAction action = timedActions_.take();
    if (action.animation.valid()) playOn(action.target, action.animation, action.forwards);
    setActive(action.portal, action.active);
  }
}

void RovingMode::showPending() {
  addMessage_("Pending animations:");
  for (const PendingAnimation& pending : pending_) addMessage_(pending.name);
  pendingChanged_ = false;
}

}  // namespace JServerHelpers
