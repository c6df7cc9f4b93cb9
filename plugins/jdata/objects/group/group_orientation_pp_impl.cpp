/*
 * Shows one orientation in two pickers and writes edits of the angles back to the group. Reading
 * goes from the group's quaternion to degrees, editing from degrees through radians to a
 * quaternion, both relative to the frame in frame_. A write is followed by objectChanged, which
 * lets other pages catch up.
 */
#include "group/group_orientation_pp_impl.h"

#include "cluster/radians_to_degrees.h"
#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/maths_helpers.h"
#include "jewidgets/quat4f_picker.h"
#include "jewidgets/vec3f_picker.h"

namespace JEditor {

namespace {

Maths::Vec3f degreesOf(const Maths::Quat4f& orientation) {
  return radiansToDegrees(MathsHelpers::quatToEulerYXZ(orientation));
}

}  // namespace

// editable_ is computed from frame_, so frame_ has to stay declared before it in the class.
GroupOrientationPPImpl::GroupOrientationPPImpl(const J::Object& group, bool readOnly, QWidget* parent,
                                               const char* name, Qt::WindowFlags flags)
    : GroupOrientationPP(parent, name, flags), frame_(group), editable_(!readOnly && !isZoneRoot(frame_.group())) {
  for (int i = 0; i < 3; ++i) {
    v3fOriEuler_->setMin(i, -180.0f);
    v3fOriEuler_->setMax(i, 180.0f);
    v3fOriEuler_->setMinExponent(i, -2);
    v3fOriEuler_->setMaxExponent(i, 3);
    v3fOriEuler_->setExponent(i, 3);
  }
  connect(v3fOriEuler_, &Vec3fPicker::valueChanged, this, &GroupOrientationPPImpl::onEulerValueChanged);
  q4fOriQuat_->setEnabled(false);
  onObjectChanged();
}

GroupOrientationPPImpl::~GroupOrientationPPImpl() = default;

Maths::Quat4f GroupOrientationPPImpl::orientation() const {
  BusyMark busy;
  return frame_.group().orientation(frame_.relativeTo());
}

void GroupOrientationPPImpl::onObjectChanged() {
  const Maths::Quat4f shown = orientation();
  v3fOriEuler_->setEnabled(editable_ && !frame_.movesWithGroup());
  v3fOriEuler_->setValue(degreesOf(shown));
  q4fOriQuat_->setValue(shown);
}

void GroupOrientationPPImpl::onChangedTransformRelative(const J::Object& frame) {
  frame_.follow(frame);
  onObjectChanged();
}

void GroupOrientationPPImpl::onEulerValueChanged(const Maths::Vec3f& degrees) {
  const Maths::Vec3f current = degreesOf(orientation());
  // Angles that match the group's present ones are dropped, so a picker reporting a value just put
  // into it causes no write and no signal.
  if (sameVector(degrees, current)) return;
  const Maths::Quat4f turned = MathsHelpers::eulerYXZToQuat(degreesToRadians(degrees));
  // The quaternion picker follows at once, while the angles stay as they were entered.
  q4fOriQuat_->setValue(turned);
  {
    BusyMark busy;
    frame_.group().setOrientation(turned, frame_.relativeTo());
  }
  emit objectChanged(frame_.group());
}

}  // namespace JEditor
