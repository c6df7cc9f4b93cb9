/*
 * Edits a working copy of the instance preferences. The widget loads the values from InstVis in
 * its constructor, and nothing returns there until the page's apply runs. One colour editor serves
 * four colours: shown_ tells which one it holds, and the others wait in colours_. Reading a colour
 * must therefore go through editedColour, since the entry of the shown colour may be out of date.
 */
#include "instance/inst_vis_prefs_page.h"

namespace JEditor {

InstVisWidgetImpl::InstVisWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  const InstVis* prefs = instVis();
  connect(sliderCageThickness_, &QSlider::valueChanged, this, &InstVisWidgetImpl::onCageThicknessChanged);
  sliderCageThickness_->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  sliderCageThickness_->setValue(prefs->cageThickness());
  // Set directly because setValue emits nothing when the slider already stands at the stored step.
  lblNumCageThickness_->setText(QString::number(prefs->cageThickness()));
  for (int index = 0; index < InstVis::kColourCount; ++index) colours_[index] = prefs->colour(index);
  // The entries follow InstVisColor, so the combo index is also the colour index: entry 2 is the
  // normal world colour.
  comboColorType_->addItems({QStringLiteral("Inactive Local Box"), QStringLiteral("Active Local Box"),
                             QStringLiteral("Inactive World Box"), QStringLiteral("Active World Box")});
  comboColorType_->setCurrentIndex(0);
  rgbaColor_->setValue(colours_[0]);
  // The activated signal comes from a user's choice only, so setCurrentIndex does not trigger it.
  connect(comboColorType_, qOverload<int>(&QComboBox::activated), this, &InstVisWidgetImpl::onComboActivated);
  chkShowLocal_->setChecked(prefs->showLocalBox());
  chkShowWorld_->setChecked(prefs->showWorldBox());
  chkClickLocal_->setChecked(prefs->clickLocalBox());
  chkClickWorld_->setChecked(prefs->clickWorldBox());
}

Maths::Color4b InstVisWidgetImpl::editedColour(int index) const {
  if (index == shown_) return rgbaColor_->value();
  // An index outside the range gives a default-constructed colour.
  return index >= 0 && index < InstVis::kColourCount ? colours_[index] : Maths::Color4b();
}

void InstVisWidgetImpl::languageChange() { retranslateUi(this); }

void InstVisWidgetImpl::onCageThicknessChanged(int step) {
  lblNumCageThickness_->setText(QString::number(step));
  // Paints at once instead of waiting for the event loop, so the number keeps up with a dragged
  // slider.
  lblNumCageThickness_->repaint();
}

void InstVisWidgetImpl::onComboActivated(int index) {
  if (index == shown_ || index < 0 || index >= InstVis::kColourCount) return;
  // The old colour must be saved before shown_ moves. Going from entry 0 to 2 stores the editor's
  // value in colours_[0], then loads colours_[2]; reversed, the edit would land in the wrong
  // entry.
  colours_[shown_] = rgbaColor_->value();
  shown_ = index;
  rgbaColor_->setValue(colours_[index]);
}

InstVisPrefsPage::InstVisPrefsPage() : widget_(new InstVisWidgetImpl) {}

QString InstVisPrefsPage::title() { return QStringLiteral("Instance Visualisation"); }

QWidget* InstVisPrefsPage::widget() { return widget_; }

void InstVisPrefsPage::apply() {
  InstVis* prefs = instVis();
  prefs->setCageThickness(widget_->sliderCageThickness_->value());
  for (int index = 0; index < InstVis::kColourCount; ++index) {
    // Takes the shown colour from the editor and the rest from the working copy, so an edit counts
    // even if the user never switched entries.
    prefs->setIvcColor(static_cast<InstVisColor>(index), widget_->editedColour(index));
  }
  prefs->setShowLocalBox(widget_->chkShowLocal_->isChecked());
  prefs->setShowWorldBox(widget_->chkShowWorld_->isChecked());
  prefs->setClickLocalBox(widget_->chkClickLocal_->isChecked());
  prefs->setClickWorldBox(widget_->chkClickWorld_->isChecked());
}

QString InstVisPrefsPage::helpFile() { return QStringLiteral("J_Data/instvispref.html"); }

}  // namespace JEditor
