// Doors of the viewer's roving mode, tied together by names. A door is a group whose name contains "heart",
// above the instances that belong to it; its animation and target are the last animation and animation
// bundle among the assets of the instance's cluster, else of the door group. A door group or animation whose
// name begins with "Door" names its portal: the portal instance named by what follows "Door", up to the
// first "_" or the end ("DoorHall_heart" names "Hall").
#pragma once

#include "jserver/object.h"
#include "jserver/portal.h"
#include "jserver/text.h"

namespace JServerHelpers {

// A door object near the camera, listed until it is played or leaves.
struct PendingAnimation {
  J::Object instance;   // the instance whose bounds met the camera's
  J::Object target;     // the animation bundle or cluster instance that the animation is played on
  J::Text name;         // the instance's name, shown in the list
  J::Object animation;  // the door's animation
  J::Object portal;     // the door's portal instance, or an empty handle

  bool operator==(const PendingAnimation& other) const { return instance == other.instance; }
};

// The portal instance that a name beginning with "Door" names; an invalid handle for another name or when
// there is none.
J::PortalInstance doorPortal(const char* name);

// The pending animation of an instance that met the camera, when it belongs to a door whose portal is not
// open: false for an unnamed instance, one without a door above it, or a door whose portal is active.
bool doorAnimationOf(const J::Object& instance, PendingAnimation& pending);

// Plays the animation in mode 0 at speed 1 without blend, on a new playback bound to the target when that is
// a cluster instance or an animation bundle; forwards from start to end time, else from end to start.
void playOn(const J::Object& target, const J::Object& animation, bool forwards);

// Makes every inactive portal instance of the open databases active again when its neighbour is known.
void reopenPortals();
// Lets scopes load through every portal instance of the open databases.
void setPortalsLoadThrough();
// Closes the portal of every animation of the open databases whose name begins with "Door".
void closeDoorPortals();

}  // namespace JServerHelpers
