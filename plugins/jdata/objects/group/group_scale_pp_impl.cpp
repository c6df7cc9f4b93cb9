/*
 * Shows the group's own scale in one picker and writes edits back, spreading a single edited
 * component over all three while the uniform box is checked. Each refresh sets the box from the
 * stored scale, so it does not remember the user's choice. The box is consulted when a scale edit
 * arrives; checking it alone writes nothing.
 */
#include "group/group_scale_pp_impl.h"

#include <QtWidgets/QCheckBox>

#include <cmath>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/vec3f_picker.h"

namespace JEditor {

namespace {

constexpr PickerLimits kScaleLimits{0.0f, 1000000.0f};

// Both comparisons are against x, so y and z may lie up to twice the tolerance apart and still
// pass.
bool uniform(const Maths::Vec3<float>& scale) {
  return std::fabs(scale.x - scale.y) <= kSnapshotTolerance && std::fabs(scale.x - scale.z) <= kSnapshotTolerance;
}

// The first component, in the order x, y, z, that the edit moved; the new x when none moved.
float editedComponent(const Maths::Vec3f& edited, const Maths::Vec3<float>& current) {
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(edited[i] - current[i]) > kSnapshotTolerance) return edited[i];
  }
  return edited.x;
}

}  // namespace

GroupScalePPImpl::GroupScalePPImpl(const J::Object& group, bool readOnly, QWidget* parent, const char* name,
                                   Qt::WindowFlags flags)
    : GroupScalePP(parent, name, flags), group_(J::Group::cast(group)) {
  for (int i = 0; i < 3; ++i) {
    v3fScale_->setMin(i, kScaleLimits.minimum);
    v3fScale_->setMax(i, kScaleLimits.maximum);
    v3fScale_->setMinExponent(i, -6);
    v3fScale_->setMaxExponent(i, 6);
    v3fScale_->setExponent(i, 1);
  }
  connect(v3fScale_, &Vec3fPicker::valueChanged, this, &GroupScalePPImpl::onScaleValueChanged);
  chkUniform_->setChecked(true);
  const bool editable = !readOnly && !isZoneRoot(group_) && exportersRuleAllows(group_);
  chkUniform_->setEnabled(editable);
  v3fScale_->setEnabled(editable);
  onObjectChanged();
}

GroupScalePPImpl::~GroupScalePPImpl() = default;

void GroupScalePPImpl::onObjectChanged() {
  Maths::Vec3<float> scale;
  {
    BusyMark busy;
    scale = group_.scaleVec();
  }
  chkUniform_->setChecked(uniform(scale));
  showStored(*v3fScale_, scale, kScaleLimits);
}

// The scale does not depend on the chosen frame, so the argument is ignored and the value is just
// read again.
void GroupScalePPImpl::onChangedTransformRelative(const J::Object&) { onObjectChanged(); }

void GroupScalePPImpl::onScaleValueChanged(const Maths::Vec3f& scale) {
  Maths::Vec3<float> written = scale;
  {
    BusyMark busy;
    const Maths::Vec3<float> current = group_.scaleVec();
    if (sameVector(scale, current)) return;
    if (chkUniform_->isChecked()) {
      // With a stored scale of (2, 2, 2) and an edit to (2, 5, 2), y is the component that moved,
      // and (5, 5, 5) is written.
      const float u = editedComponent(scale, current);
      written = Maths::Vec3<float>(u, u, u);
    }
    group_.setScale(written);
  }
  // The picker is updated after the write, so if it reports the new value back, that equals the
  // stored scale and the edit ends at the early return.
  if (chkUniform_->isChecked()) v3fScale_->setValue(written);
  emit objectChanged(group_);
}

}  // namespace JEditor
