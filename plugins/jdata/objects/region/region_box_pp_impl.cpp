/*
 * Edits the two corners of a region's box through a pair of pickers. onObjectChanged() loads both
 * corners, and a picker change goes through setCorner(), which writes that corner alone. Both
 * paths end in showCrossLimits(), which makes each corner the limit of the other. The page keeps
 * no copy of the box but reads it from region_ for each edit, so a change made elsewhere to the
 * other corner survives.
 */
#include "region/region_box_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include <algorithm>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jewidgets/vec3f_picker.h"

namespace JEditor {

namespace {

constexpr float kFarthest = 10000.0f;

void setUpPicker(Vec3fPicker& picker) {
  for (int axis = 0; axis < 3; ++axis) {
    picker.setExponent(axis, 1);
    picker.setMaxExponent(axis, 5);
    picker.setMinExponent(axis, -4);
  }
}

void openRange(Vec3fPicker& picker) {
  for (int axis = 0; axis < 3; ++axis) {
    picker.setMax(axis, kFarthest);
    picker.setMin(axis, -kFarthest);
  }
}

}  // namespace

RegionBoxPPImpl::RegionBoxPPImpl(const J::Region& region, bool readOnly, QWidget* parent, const char* name,
                                 Qt::WindowFlags flags)
    : RegionBoxPP(parent, name, flags), region_(region) {
  setUpPicker(*v3fMin_);
  setUpPicker(*v3fMax_);
  connect(v3fMin_, &Vec3fPicker::valueChanged, this, &RegionBoxPPImpl::onMinChanged);
  connect(v3fMax_, &Vec3fPicker::valueChanged, this, &RegionBoxPPImpl::onMaxChanged);
  v3fMin_->setEnabled(!readOnly);
  v3fMax_->setEnabled(!readOnly);
  onObjectChanged();
}

RegionBoxPPImpl::~RegionBoxPPImpl() = default;

void RegionBoxPPImpl::onObjectChanged() {
  BusyMark busy;
  const Maths::Box3f box = region_.box();
  // The limits of the previous box must be lifted first: a minimum picker still capped at 5 could
  // not take a new minimum of 8.
  openRange(*v3fMin_);
  openRange(*v3fMax_);
  {
    // Blocked so that loading the values does not come back through setCorner() as an edit.
    const QSignalBlocker quietMin(v3fMin_);
    const QSignalBlocker quietMax(v3fMax_);
    v3fMin_->setValue(box.min);
    v3fMax_->setValue(box.max);
  }
  showCrossLimits(box);
}

// Each limit stays within the picker's open range, so that it never passes the slider's other bound.
void RegionBoxPPImpl::showCrossLimits(const Maths::Box3f& box) {
  for (int axis = 0; axis < 3; ++axis) {
    // Written as a negation so that a NaN bound counts as empty too. An empty axis, such as 1 to
    // -1, leaves both pickers their full range.
    const bool empty = !(box.min[axis] <= box.max[axis]);
    // A box from 2 to 6 caps the minimum at 6 and holds the maximum at 2 or more; a maximum of
    // 20000 gives a cap of 10000.
    v3fMin_->setMax(axis, empty ? kFarthest : std::clamp(box.max[axis], -kFarthest, kFarthest));
    v3fMax_->setMin(axis, empty ? -kFarthest : std::clamp(box.min[axis], -kFarthest, kFarthest));
  }
}

void RegionBoxPPImpl::setCorner(int corner, const Maths::Vec3f& value) {
  Maths::Box3f box;
  {
    BusyMark busy;
    box = region_.box();
    // A value that sameVector() finds equal to the stored corner is neither written nor announced.
    if (!sameVector(box[corner], value)) {
      box[corner] = value;
      region_.setBox(box);
      emit objectChanged(region_);
      if (JData* tool = getJData()) tool->resetInstanceBoxes(region_);
    }
  }
  showCrossLimits(box);
}

// The first argument indexes the box's corners, 0 for the minimum and 1 for the maximum.
void RegionBoxPPImpl::onMinChanged(const Maths::Vec3f& minimum) { setCorner(0, minimum); }
void RegionBoxPPImpl::onMaxChanged(const Maths::Vec3f& maximum) { setCorner(1, maximum); }

}  // namespace JEditor
