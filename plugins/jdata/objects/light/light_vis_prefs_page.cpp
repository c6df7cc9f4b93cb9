/*
 * Lets the user edit a copy of the light visualisation preferences. The widget reads them once
 * when it is made; a single picker then edits whichever cage colour the combo box names, with the
 * other kept in an array. On apply, the page hands the sliders' steps and both colours to
 * LightVis, taking the shown colour from the picker itself.
 */
#include "light/light_vis_prefs_page.h"

namespace JEditor {

LightVisWidgetImpl::LightVisWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  const LightVis* prefs = lightVis();
  connect(sliderCageThickness_, &QSlider::valueChanged, this, &LightVisWidgetImpl::onCageThicknessChanged);
  sliderCageThickness_->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  sliderCageThickness_->setValue(prefs->cageThickness());
  // Needed although the slot sets the label too: a slider signals only a changed value, so a step
  // of 0 on a new slider sends nothing.
  lblNumCageThickness_->setText(QString::number(prefs->cageThickness()));
  connect(sliderCageSize_, &QSlider::valueChanged, this, &LightVisWidgetImpl::onCageSizeChanged);
  sliderCageSize_->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  sliderCageSize_->setValue(prefs->cageSize());
  lblNumCageSize_->setText(QString::number(prefs->cageSize()));
  for (int index = 0; index < LightVis::kColourCount; ++index) colours_[index] = prefs->lvcColor(index);
  comboColorType_->addItems({QStringLiteral("Inactive Cage"), QStringLiteral("Active Cage")});
  comboColorType_->setCurrentIndex(0);
  rgbaColor_->setValue(colours_[0]);
  // This signal comes only from a choice by the user, not from setCurrentIndex.
  connect(comboColorType_, qOverload<int>(&QComboBox::activated), this, &LightVisWidgetImpl::onComboActivated);
}

Maths::Color4b LightVisWidgetImpl::editedColour(int index) const {
  // The kept copy of the shown colour is out of date while the picker is edited, as it is stored
  // only on a switch.
  if (index == shown_) return rgbaColor_->value();
  return index >= 0 && index < LightVis::kColourCount ? colours_[index] : Maths::Color4b();
}

void LightVisWidgetImpl::languageChange() { retranslateUi(this); }

void LightVisWidgetImpl::onCageThicknessChanged(int step) {
  lblNumCageThickness_->setText(QString::number(step));
  // Draws the number at once instead of waiting for the event loop.
  lblNumCageThickness_->repaint();
}

void LightVisWidgetImpl::onCageSizeChanged(int step) {
  lblNumCageSize_->setText(QString::number(step));
  lblNumCageSize_->repaint();
}

void LightVisWidgetImpl::onComboActivated(int index) {
  if (index == shown_ || index < 0 || index >= LightVis::kColourCount) return;
  // The picker's colour is stored under the old index before shown_ moves. Going from 0 to 1 saves
  // it in colours_[0], then shows colours_[1].
  colours_[shown_] = rgbaColor_->value();
  shown_ = index;
  rgbaColor_->setValue(colours_[index]);
}

LightVisPrefsPage::LightVisPrefsPage() : widget_(new LightVisWidgetImpl) {}

QString LightVisPrefsPage::title() { return QStringLiteral("Light Visualisation"); }

QWidget* LightVisPrefsPage::widget() { return widget_; }

void LightVisPrefsPage::apply() {
  LightVis* prefs = lightVis();
  // Each setter passes over an equal value, so an unedited page rebuilds nothing. Once cages
  // exist, each changed value rebuilds them: both sliders and one colour make three rebuilds.
  prefs->setCageThickness(widget_->sliderCageThickness_->value());
  prefs->setCageSize(widget_->sliderCageSize_->value());
  for (int index = 0; index < LightVis::kColourCount; ++index) {
    prefs->setLvcColor(static_cast<LightVisColor>(index), widget_->editedColour(index));
  }
}

QString LightVisPrefsPage::helpFile() { return QStringLiteral("J_Data/lightvispref.html"); }

}  // namespace JEditor
