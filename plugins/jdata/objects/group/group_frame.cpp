/*
 * Works out the frame in which a group's transform is shown and the limits its editors use.
 * GroupFrame begins with the frame that worldFrameOf returns and changes it through follow; the
 * free functions keep no state of their own.
 */
#include "group/group_frame.h"

#include <algorithm>
#include <cmath>

#include "exporter_pref.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/vec3f_picker.h"
#include "jserver/zone.h"

namespace JEditor {

bool isZoneRoot(const J::Group& group) {
  BusyMark busy;
  const J::Zone zone = group.zone();
  return zone.valid() && group == zone.root();
}

J::Group worldFrameOf(const J::Group& group) {
  BusyMark busy;
  const J::Zone zone = group.zone();
  if (!zone.valid() || group == zone.root()) return J::Group();
  return zone.root();
}

bool exportersRuleAllows(const J::Group& group) {
  // With reparenting allowed, the group's maker is not looked up at all.
  if (ExporterPref::instance()->allowReparent()) return true;
  BusyMark busy;
  return !madeByExporter(group);
}

int positionExponent(const J::Group& group) {
  constexpr int kUnknownExtent = 2;
  BusyMark busy;
  const J::Zone zone = group.zone();
  if (!zone.valid()) return kUnknownExtent;
  const Maths::Box3f box = zone.box();
  if (box == Maths::Box3f()) return kUnknownExtent;
  const Maths::Vec3<float> extent = box.dimensions();
  const float largest = std::max({extent.x, extent.y, extent.z});
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // extents, before the logarithm is taken.
  if (!(largest > 0.0f)) return kUnknownExtent;
  // Truncation goes towards zero: an extent of 250 gives 2, and 0.05, with a logarithm of about
  // -1.3, gives -1. An extent of 200000000 gives 8, which is clamped to 6.
  const double exponent = std::trunc(std::log10(static_cast<double>(largest)));
  return static_cast<int>(std::clamp(exponent, -4.0, 6.0));
}

GroupFrame::GroupFrame(const J::Object& group) : group_(J::Group::cast(group)), relativeTo_(worldFrameOf(group_)) {}

bool GroupFrame::movesWithGroup() const {
  BusyMark busy;
  // Climbs from the frame through its parents; an invalid frame, standing for the parent's frame,
  // ends the loop at once with false.
  for (J::Group above = relativeTo_; above.valid(); above = above.parent()) {
    if (above == group_) return true;
  }
  return false;
}

void showStored(Vec3fPicker& picker, const Maths::Vec3<float>& value, const PickerLimits& limits) {
  for (int i = 0; i < 3; ++i) {
    // With limits of -10 and 10, a stored 25 raises that component's maximum to 25 and leaves its
    // minimum at -10. The value is set after the limits, so that it already lies in range.
    picker.setMin(i, std::min(limits.minimum, value[i]));
    picker.setMax(i, std::max(limits.maximum, value[i]));
  }
  picker.setValue(value);
}

}  // namespace JEditor
