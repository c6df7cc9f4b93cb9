// What a rotate drag of the tripod shows while it runs: a white cube that stays at the ring's point where the
// drag began (on the snapped start angle) and a yellow one carried by the group, so that the user sees how far
// the group has turned. Both are made for one drag in the run time's transient database and go with it.
#pragma once

#include "jmaths/vec.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/mesh.h"

namespace JEditor {

class TripodDragAids {
 public:
  struct Start {
    J::Group group;
    // The tripod's frame, whose inner group's scale k is the ring's radius.
    J::Group markerGroup;
    float scale = 1.0f;
    // The pick in the marker group's frame, flat in the ring's plane, its angle there and the snapped one.
    Maths::Vec3<float> point{0.0f, 0.0f, 0.0f};
    float angle = 0.0f;
    float snappedAngle = 0.0f;
    unsigned int axis = 0;
    // Half the cubes' size over the ring's radius.
    float cubeHalfSize = 0.0f;
  };

  TripodDragAids() = default;
  ~TripodDragAids();
  TripodDragAids(const TripodDragAids&) = delete;
  TripodDragAids& operator=(const TripodDragAids&) = delete;

  void make(const Start& start);
  void remove();
  // Out of the scene around a save, and back.
  void unplug();
  void replug();
  bool shown() const { return fixedCube_.valid() || carriedCube_.valid(); }

 private:
  J::Group group_;
  J::Group root_;
  // Group 0 under the zone root at the group's origin, group 1 under it with the white cube, group 2 under
  // the group with the yellow one.
  J::Group aidGroups_[3];
  J::Mesh fixedMesh_;
  J::Mesh carriedMesh_;
  J::Instance fixedCube_;
  J::Instance carriedCube_;
};

}  // namespace JEditor
