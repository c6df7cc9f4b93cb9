/*
 * Ties doors to portals through their names and works both. An instance is traced up to its door
 * group, whose name leads to the portal, and the result is a pending animation that can be played
 * forwards or backwards. The other functions switch portals in bulk: closing goes through the
 * names of the animations, reopening through the portals themselves.
 */
#include "jview/doors.h"

#include <cstring>
#include <string>

#include "jserver/animation.h"
#include "jserver/cluster.h"
#include "jserver/cluster_instance.h"
#include "jserver/group.h"
#include "jserver/list.h"
#include "jserver/object_iterator.h"
#include "jserver/playback.h"

namespace JServerHelpers {

namespace {

constexpr char kDoorPrefix[] = "Door";
constexpr char kDoorMark[] = "heart";

// The size of the array counts the terminating zero, hence the minus 1: four characters are
// compared, with case mattering.
bool beginsWithDoor(const char* name) { return std::strncmp(name, kDoorPrefix, sizeof kDoorPrefix - 1) == 0; }

// The group itself or the nearest of its parents whose name contains "heart"; invalid when there is none.
J::Group doorGroupAbove(J::Group group) {
  while (group.valid() && !std::strstr(group.name(), kDoorMark)) group = group.parent();
  return group;
}

// The assets of the instance's cluster, when it is a cluster instance of a cluster; else an empty list.
J::List clusterAssetsOf(const J::Object& instance) {
  const J::ClusterInstance clusterInstance = J::ClusterInstance::cast(instance);
  const J::Cluster cluster = J::Cluster::cast(clusterInstance.geom());
  return cluster.valid() ? cluster.assets() : J::List();
}

template <class Visit>
void forEachObject(unsigned int classType, Visit visit) {
  for (J::ObjectIterator each = J::ObjectIterator::create(classType); each.valid(); each.next()) {
    visit(each.current());
  }
}

}  // namespace

J::PortalInstance doorPortal(const char* name) {
  if (!beginsWithDoor(name)) return J::PortalInstance();
  const char* portalName = name + sizeof kDoorPrefix - 1;
  // The portal's name is what stands between the prefix and the first underscore, or the whole
  // rest when there is none: "DoorHall_left" and "DoorHall" both look for "Hall".
  return J::PortalInstance::find(std::string(portalName, std::strcspn(portalName, "_")).c_str());
}

// The pending animation is written only on success; on every false return the caller's value stays
// as it was.
bool doorAnimationOf(const J::Object& instance, PendingAnimation& pending) {
  const J::Text name = instance.name();
  if (name.size() == 0) return false;
  J::List assets = clusterAssetsOf(instance);
  const J::Group door = doorGroupAbove(J::Instance::cast(instance).group());
  if (!door.valid()) return false;
  // The cluster's own assets come first; the door group's are used only when that list is empty,
  // and the two are never mixed.
  if (assets.size() == 0) assets = door.assets();
  J::Object bundle;
  J::Object animation;
  for (unsigned int i = 0; i < assets.size(); ++i) {
    const J::Object asset = assets.at(i);
    // The last asset of each kind wins: from bundle A, animation X, bundle B the loop keeps B and
    // X.
    if (J::AnimationBundle::cast(asset).valid()) bundle = asset;
    if (J::Animation::cast(asset).valid()) animation = asset;
  }
  const J::PortalInstance portal = doorPortal(door.name());
  // An active portal means the door already stands open, so there is nothing to offer. A door for
  // which no portal is found passes this test and is still reported, with an invalid portal
  // handle.
  if (portal.valid() && portal.active()) return false;
  // Without a bundle the instance itself becomes the target to play on. The animation handle may
  // be invalid here when no asset was an animation.
  pending = PendingAnimation{instance, bundle.valid() ? bundle : instance, name, animation, portal};
  return true;
}

void playOn(const J::Object& target, const J::Object& animation, bool forwards) {
  J::Playback playback = J::Playback::create();
  J::ClusterInstance clusterInstance = J::ClusterInstance::cast(target);
  J::AnimationBundle bundle = J::AnimationBundle::cast(target);
  if (clusterInstance.valid()) clusterInstance.setPlayback(playback);
  if (bundle.valid()) bundle.setPlayback(playback);
  const J::Animation played = J::Animation::cast(animation);
  const float start = played.startTime();
  const float end = played.endTime();
  // Backwards only swaps the ends of the range and keeps the speed at 1: an animation from 0 to 4
  // is played from 4 to 0.
  playback.playAnimation(J::Playback::kPlayNow, played, 1.0f, 0.0f, forwards ? start : end, forwards ? end : start);
}

void reopenPortals() {
  forEachObject(J::PortalInstance::classType(), [](const J::Object& object) {
    J::PortalInstance portal = J::PortalInstance::cast(object);
    if (portal.active()) return;
    // A portal is reopened only if it has something to lead to: a neighbour already linked, or one
    // that can be found by its name. This covers all inactive portals, not just those of doors.
    if (portal.neighbour().valid() || J::PortalInstance::find(portal.neighbourName()).valid()) {
      portal.setActive(true);
    }
  });
}

void setPortalsLoadThrough() {
  forEachObject(J::PortalInstance::classType(),
                [](const J::Object& object) { J::PortalInstance::cast(object).setLoadThrough(true); });
}

void closeDoorPortals() {
  forEachObject(J::Animation::classType(), [](const J::Object& animation) {
    // Here the animation's name is parsed, not the door group's, so an animation "DoorHall_open"
    // closes the portal "Hall". Several animations may name the same portal, which is then just
    // closed again.
    J::PortalInstance portal = doorPortal(animation.name());
    if (portal.valid()) portal.setActive(false);
  });
}

}  // namespace JServerHelpers
