/*
 * Edits a copy of the marker preferences. The widget loads the step and both colours when built,
 * and one picker serves the two colours by swapping values as the combo box changes. Nothing
 * reaches the shared preferences until apply() pushes the slider and both colours through their
 * setters, which ignore equal values.
 */
#include "fx_cuboid/fxsc_vis_prefs_page.h"

namespace JEditor {

FXSCVisWidgetImpl::FXSCVisWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  const FXSCVis* prefs = fxscVis();
  connect(sliderCageSize_, &QSlider::valueChanged, this, &FXSCVisWidgetImpl::onCageSizeChanged);
  sliderCageSize_->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  sliderCageSize_->setValue(prefs->cageSize());
  // Set directly as well, because the slider emits nothing when it already stands at the step, for
  // instance at 0.
  lblNumCageSize_->setText(QString::number(prefs->cageSize()));
  for (int index = 0; index < FXSCVis::kColourCount; ++index) colours_[index] = prefs->colour(index);
  comboColorType_->addItems({QStringLiteral("Inactive Cage"), QStringLiteral("Active Cage")});
  comboColorType_->setCurrentIndex(0);
  rgbaColor_->setValue(colours_[0]);
  // The activated signal comes only from a user's choice, so the setCurrentIndex call above would
  // not trigger a swap.
  connect(comboColorType_, qOverload<int>(&QComboBox::activated), this, &FXSCVisWidgetImpl::onComboActivated);
}

Maths::Color4b FXSCVisWidgetImpl::colour(int index) const {
  // For the shown colour the kept copy may be out of date, since edits stay in the picker until
  // another entry is chosen.
  if (index == shown_) return rgbaColor_->value();
  return index >= 0 && index < FXSCVis::kColourCount ? colours_[index] : Maths::Color4b();
}

void FXSCVisWidgetImpl::languageChange() { retranslateUi(this); }

void FXSCVisWidgetImpl::onCageSizeChanged(int step) {
  lblNumCageSize_->setText(QString::number(step));
  lblNumCageSize_->repaint();
}

void FXSCVisWidgetImpl::onComboActivated(int index) {
  if (index == shown_ || index < 0 || index >= FXSCVis::kColourCount) return;
  // Saved before shown_ moves on. Going from 0 to 1 stores the picker in colours_[0], then loads
  // colours_[1]; the other order would lose the edit.
  colours_[shown_] = rgbaColor_->value();
  shown_ = index;
  rgbaColor_->setValue(colours_[index]);
}

FXSCVisPrefsPage::FXSCVisPrefsPage() : widget_(new FXSCVisWidgetImpl) {}

QString FXSCVisPrefsPage::title() { return QStringLiteral("FxSourceCuboid Visualisation"); }

QWidget* FXSCVisPrefsPage::widget() { return widget_; }

void FXSCVisPrefsPage::apply() {
  FXSCVis* prefs = fxscVis();
  prefs->setCageSize(widget_->sliderCageSize_->value());
  for (int index = 0; index < FXSCVis::kColourCount; ++index) {
    prefs->setFxscvcColor(static_cast<FXSCVisColor>(index), widget_->colour(index));
  }
}

QString FXSCVisPrefsPage::helpFile() { return QStringLiteral("J_Data/fxscvispref.html"); }

}  // namespace JEditor
