/*
 * Lets the user edit the marker's size and colours on copies, which reach SoundVis when the page
 * is applied. One picker serves both colours: the shown colour lives in the picker, the other in
 * the kept array.
 */
#include "sound/sound_vis_prefs_page.h"

namespace JEditor {

SoundVisWidgetImpl::SoundVisWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  const SoundVis* prefs = soundVis();
  for (int index = 0; index < SoundVis::kColourCount; ++index) colours_[index] = prefs->colour(index);
  connect(sliderCageSize_, &QSlider::valueChanged, this, &SoundVisWidgetImpl::onCageSizeChanged);
  sliderCageSize_->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  sliderCageSize_->setValue(prefs->cageSize());
  // A slider already at this value emits no signal. For a slider at 0 and a stored step of 0, this
  // call is what fills the label.
  onCageSizeChanged(prefs->cageSize());
  comboColorType_->addItems({QStringLiteral("Inactive"), QStringLiteral("Active")});
  comboColorType_->setCurrentIndex(0);
  rgbaColor_->setValue(colours_[0]);
  connect(comboColorType_, qOverload<int>(&QComboBox::activated), this, &SoundVisWidgetImpl::onComboActivated);
}

Maths::Color4b SoundVisWidgetImpl::editedColour(int index) const {
  // The kept copy of the shown colour may be out of date, so the picker's value counts.
  if (index == shown_) return rgbaColor_->value();
  return index >= 0 && index < SoundVis::kColourCount ? colours_[index] : Maths::Color4b();
}

void SoundVisWidgetImpl::languageChange() { retranslateUi(this); }

void SoundVisWidgetImpl::onCageSizeChanged(int step) {
  lblNumCageSize_->setText(QString::number(step));
  lblNumCageSize_->repaint();
}

void SoundVisWidgetImpl::onComboActivated(int index) {
  // The combo box also signals when the current entry is chosen again; nothing needs swapping
  // then.
  if (index == shown_ || index < 0 || index >= SoundVis::kColourCount) return;
  // The picker's colour must be saved under the old index before shown_ moves on, or the edit
  // would be lost.
  colours_[shown_] = rgbaColor_->value();
  shown_ = index;
  rgbaColor_->setValue(colours_[index]);
}

SoundVisPrefsPage::SoundVisPrefsPage() : widget_(new SoundVisWidgetImpl) {}

QString SoundVisPrefsPage::title() { return QStringLiteral("Sound Visualisation"); }

QWidget* SoundVisPrefsPage::widget() { return widget_; }

void SoundVisPrefsPage::apply() {
  SoundVis* prefs = soundVis();
  prefs->setCageSize(widget_->sliderCageSize_->value());
  for (int index = 0; index < SoundVis::kColourCount; ++index) {
    prefs->setSvcColor(static_cast<SoundVisColor>(index), widget_->editedColour(index));
  }
}

QString SoundVisPrefsPage::helpFile() { return QStringLiteral("J_Data/soundvispref.html"); }

}  // namespace JEditor
