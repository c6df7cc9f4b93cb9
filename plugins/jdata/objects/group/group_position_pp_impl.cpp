/*
 * Moves the group's position between the group and one picker, relative to the frame in frame_.
 * Refreshes read the group anew, and edits that differ from the stored position are written and
 * announced through objectChanged.
 */
#include "group/group_position_pp_impl.h"

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/vec3f_picker.h"

namespace JEditor {

namespace {

constexpr PickerLimits kPositionLimits{-10000.0f, 10000.0f};

}  // namespace

// As editable_ is computed from frame_, the class must declare frame_ first.
GroupPositionPPImpl::GroupPositionPPImpl(const J::Object& group, bool readOnly, QWidget* parent, const char* name,
                                         Qt::WindowFlags flags)
    : GroupPositionPP(parent, name, flags), frame_(group), editable_(!readOnly && !isZoneRoot(frame_.group())) {
  const int exponent = positionExponent(frame_.group());
  for (int i = 0; i < 3; ++i) {
    v3fPosition_->setMin(i, kPositionLimits.minimum);
    v3fPosition_->setMax(i, kPositionLimits.maximum);
    v3fPosition_->setMinExponent(i, -4);
    v3fPosition_->setMaxExponent(i, 6);
    v3fPosition_->setExponent(i, exponent);
  }
  connect(v3fPosition_, &Vec3fPicker::valueChanged, this, &GroupPositionPPImpl::onPosValueChanged);
  onObjectChanged();
}

GroupPositionPPImpl::~GroupPositionPPImpl() = default;

void GroupPositionPPImpl::onObjectChanged() {
  Maths::Vec3<float> position;
  {
    BusyMark busy;
    position = frame_.group().position(frame_.relativeTo());
  }
  v3fPosition_->setEnabled(editable_ && !frame_.movesWithGroup());
  // The picker's limits go along with the value, since a stored position may lie outside them,
  // such as x = 20000 against a maximum of 10000.
  showStored(*v3fPosition_, position, kPositionLimits);
}

void GroupPositionPPImpl::onChangedTransformRelative(const J::Object& frame) {
  frame_.follow(frame);
  onObjectChanged();
}

// The inner block ends before the signal, so the busy mark is gone when the listeners run; an
// unchanged position returns before both write and signal.
void GroupPositionPPImpl::onPosValueChanged(const Maths::Vec3f& position) {
  {
    BusyMark busy;
    if (sameVector(position, frame_.group().position(frame_.relativeTo()))) return;
    frame_.group().setPosition(position, frame_.relativeTo());
  }
  emit objectChanged(frame_.group());
}

}  // namespace JEditor
