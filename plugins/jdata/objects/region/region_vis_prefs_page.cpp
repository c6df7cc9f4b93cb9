/*
 * Edits a working copy of the region preferences. The widget loads all colours when it is made and
 * shows one of them in the picker; the picker's value goes back into the copy only when another
 * colour is chosen. Until then the copy of the shown colour may be stale, so apply() reads through
 * editedColour(). RegionVis ignores values that did not change.
 */
#include "region/region_vis_prefs_page.h"

namespace JEditor {

RegionVisWidgetImpl::RegionVisWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  const RegionVis* prefs = regionVis();
  sliderDhSize_->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  sliderDhSize_->setValue(prefs->dhSize());
  lblNumDhSize_->setText(QString::number(prefs->dhSize()));
  for (int index = 0; index < RegionVis::kColourCount; ++index) {
    colours_[index] = prefs->colour(index);
    comboColorType_->addItem(QString::fromUtf8(RegionVis::colourText(index)));
  }
  comboColorType_->setCurrentIndex(0);
  rgbaColor_->setValue(colours_[0]);
  // Connected after the first values are set, so that loading them does not run the slots.
  connect(sliderDhSize_, &QSlider::valueChanged, this, &RegionVisWidgetImpl::onDhSizeChanged);
  connect(comboColorType_, qOverload<int>(&QComboBox::activated), this, &RegionVisWidgetImpl::onComboActivated);
}

Maths::Color4b RegionVisWidgetImpl::editedColour(int index) const {
  if (index == shown_) return rgbaColor_->value();
  return index >= 0 && index < RegionVis::kColourCount ? colours_[index] : Maths::Color4b();
}

void RegionVisWidgetImpl::languageChange() { retranslateUi(this); }

void RegionVisWidgetImpl::onDhSizeChanged(int step) {
  lblNumDhSize_->setText(QString::number(step));
  // Draws the number at once instead of waiting for the event loop, so it keeps up while the
  // slider is dragged.
  lblNumDhSize_->repaint();
}

void RegionVisWidgetImpl::onComboActivated(int index) {
  if (index == shown_ || index < 0 || index >= RegionVis::kColourCount) return;
  // The picker is saved before shown_ moves on. Going from colour 0 to 2 stores the picker in
  // entry 0, then shows entry 2; in the other order the edit would land in the wrong entry.
  colours_[shown_] = rgbaColor_->value();
  shown_ = index;
  rgbaColor_->setValue(colours_[index]);
}

RegionVisPrefsPage::RegionVisPrefsPage() : widget_(new RegionVisWidgetImpl) {}

QString RegionVisPrefsPage::title() { return QStringLiteral("Region Visualisation"); }

QWidget* RegionVisPrefsPage::widget() { return widget_; }

void RegionVisPrefsPage::apply() {
  RegionVis* prefs = regionVis();
  prefs->setDhSize(widget_->sliderDhSize_->value());
  for (int index = 0; index < RegionVis::kColourCount; ++index) {
    prefs->setRvcColor(static_cast<RegionVisColor>(index), widget_->editedColour(index));
  }
}

QString RegionVisPrefsPage::helpFile() { return QStringLiteral("J_Data/regionvispref.html"); }

}  // namespace JEditor
