// What the group dialog's transform pages share: the frame a value page shows the group's transform in (the
// zone's root for the world, an invalid group for the parent's frame, or another group), whether the group is
// its zone's root, whether its place may be edited, and how a page shows a stored vector beyond its
// picker's limits without clamping it.
#pragma once

#include "jmaths/vec.h"
#include "jserver/group.h"

class Vec3fPicker;

namespace JEditor {

// The group is its zone's root.
bool isZoneRoot(const J::Group& group);
// The zone's root, or an invalid group for the root itself or a group outside every zone.
J::Group worldFrameOf(const J::Group& group);
// Whether the user may move or rescale the group: not for an exporter's group unless reparenting is allowed.
bool exportersRuleAllows(const J::Group& group);
// The decimal exponent a position slider starts at: that of the zone's largest extent, within -4..6; 2 for a
// group outside every zone or a zone with nothing in it.
int positionExponent(const J::Group& group);

// The group and the frame a value page shows it in.
class GroupFrame {
 public:
  // Starts in the world frame.
  explicit GroupFrame(const J::Object& group);

  J::Group group() const { return group_; }
  const J::Group& relativeTo() const { return relativeTo_; }
  void follow(const J::Object& frame) { relativeTo_ = J::Group::cast(frame); }
  // The frame is the group itself or lies below it: it moves with every edit, so no edit can hold.
  bool movesWithGroup() const;

 private:
  J::Group group_;
  J::Group relativeTo_;
};

// The picker's standard limits; a component stored beyond them widens them to itself, so that it is shown
// as it is and written back unchanged when another component is edited.
struct PickerLimits {
  float minimum;
  float maximum;
};
void showStored(Vec3fPicker& picker, const Maths::Vec3<float>& value, const PickerLimits& limits);

}  // namespace JEditor
