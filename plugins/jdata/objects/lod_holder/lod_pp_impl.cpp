/*
 * Shows a holder's levels, range and transition time and writes slider changes straight to the
 * holder. onChangedRange and onChangedTime store a value that differs and emit objectChanged;
 * onObjectChanged goes the other way and reloads the list and both sliders. The current row
 * decides whether the properties button is enabled and which geometry it opens.
 */
#include "lod_holder/lod_pp_impl.h"

#include <QtGui/QIcon>

#include "common/object_rows.h"
#include "common/open_properties.h"
#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/small_icons.h"
#include "lod_holder/lod_lbi.h"

namespace JEditor {

namespace {

// Distance units, on a scale of 10^-3 to 10^6 that starts at hundreds.
constexpr float kMinRange = 0.01f;
constexpr float kMaxRange = 10000.0f;
// Seconds, on a scale of 10^-5 to 10^4 that starts at ones.
constexpr float kMinTime = 0.01f;
constexpr float kMaxTime = 1000.0f;

}  // namespace

LodPPImpl::LodPPImpl(const J::LodHolder& holder, bool readOnly, QWidget* parent, const char* name,
                     Qt::WindowFlags flags)
    : LodPP(parent, name, flags), holder_(holder) {
  btnGeomProps_->setIcon(QIcon(propertiesIcon()));
  btnGeomProps_->setIconSize(QSize(16, 16));
  fssRange_->setup(kMinRange, kMaxRange, -3, 6, 2);
  fssTime_->setup(kMinTime, kMaxTime, -5, 4, 0);
  connect(fssRange_, &FloatScaledSlider::valueChanged, this, &LodPPImpl::onChangedRange);
  connect(fssTime_, &FloatScaledSlider::valueChanged, this, &LodPPImpl::onChangedTime);
  connect(btnGeomProps_, &QPushButton::clicked, this, &LodPPImpl::onPropsClicked);
  connect(listLODs_, &QListWidget::currentItemChanged, this, &LodPPImpl::onLODSelectionChanged);
  listLODs_->setEnabled(true);
  fssRange_->setEnabled(!readOnly);
  fssTime_->setEnabled(!readOnly);
  btnGeomProps_->setEnabled(false);
  onObjectChanged();
}

LodPPImpl::~LodPPImpl() = default;

void LodPPImpl::onObjectChanged() {
  rebuildList();
  BusyMark busy;
  fssRange_->setValue(holder_.lodRange());
  fssTime_->setValue(holder_.lodTransitionTime());
}

void LodPPImpl::rebuildList() {
  BusyMark busy;
  listLODs_->clear();
  const unsigned int count = holder_.lodCount();
  for (unsigned int level = 0; level < count; ++level) {
    const J::Geom geom = holder_.lod(level);
    // Skipping an empty level means a row number need not be the level number: with level 1 empty,
    // row 1 shows level 2. Unlike the builder's children, geometries that are not persistent are
    // listed too.
    if (!geom.valid()) continue;
    JObjectItemBuilder* builder = builderOrUnknown(geom);
    // The row enters the list by itself and the list then owns it, so no pointer is kept.
    new LodLBI(geom, listLODs_, builder ? builder->pixmap() : nullptr, rowName(geom));
  }
  // The new rows are added without choosing one, so the button's state is set here rather than
  // left to the selection signal.
  onLODSelectionChanged();
}

void LodPPImpl::onLODSelectionChanged() { btnGeomProps_->setEnabled(listLODs_->currentItem() != nullptr); }

void LodPPImpl::onPropsClicked() {
  // With no current row the cast gives null and nothing opens.
  const auto* row = dynamic_cast<const LodLBI*>(listLODs_->currentItem());
  if (row) openPropertiesOf(row->geom());
}

void LodPPImpl::onChangedRange(float range) {
  BusyMark busy;
  // When a reload sets the slider to the holder's own value, the slot stops here, so nothing is
  // written or announced and the round trip between page and holder ends.
  if (sameFloat(range, holder_.lodRange())) return;
  holder_.setLodRange(range);
  emit objectChanged(holder_);
}

void LodPPImpl::onChangedTime(float seconds) {
  BusyMark busy;
  if (sameFloat(seconds, holder_.lodTransitionTime())) return;
  holder_.setLodTransitionTime(seconds);
  emit objectChanged(holder_);
}

}  // namespace JEditor
