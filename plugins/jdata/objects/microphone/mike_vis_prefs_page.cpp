/*
 * Edits a working copy of the microphone marker preferences. The widget loads the size and both
 * colours from MikeVis when it is made, and its single picker moves between the colours, with
 * shown_ naming the one on display. Nothing reaches MikeVis until apply reads the slider and
 * editedColour.
 */
#include "microphone/mike_vis_prefs_page.h"

namespace JEditor {

MikeVisWidgetImpl::MikeVisWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  const MikeVis* prefs = mikeVis();
  connect(sliderMarkerSize_, &QSlider::valueChanged, this, &MikeVisWidgetImpl::onMarkerSizeChanged);
  sliderMarkerSize_->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  sliderMarkerSize_->setValue(prefs->markerSize());
  // Set by hand because the slider emits nothing when its value stays the same, as with a stored
  // step of 0.
  lblNumMarkerSize_->setText(QString::number(prefs->markerSize()));
  for (int index = 0; index < MikeVis::kColourCount; ++index) colours_[index] = prefs->colour(index);
  comboColorType_->addItems({QStringLiteral("Inactive"), QStringLiteral("Active")});
  comboColorType_->setCurrentIndex(0);
  rgbaColor_->setValue(colours_[0]);
  connect(comboColorType_, qOverload<int>(&QComboBox::activated), this, &MikeVisWidgetImpl::onComboActivated);
}

Maths::Color4b MikeVisWidgetImpl::editedColour(int index) const {
  // The picker may hold an edit not yet copied to colours_, so it is the source for the shown
  // colour. With Active on display, index 1 comes from the picker and index 0 from the array.
  if (index == shown_) return rgbaColor_->value();
  return index >= 0 && index < MikeVis::kColourCount ? colours_[index] : Maths::Color4b();
}

void MikeVisWidgetImpl::languageChange() { retranslateUi(this); }

void MikeVisWidgetImpl::onMarkerSizeChanged(int step) {
  lblNumMarkerSize_->setText(QString::number(step));
  // Paints at once, so the number keeps up while the slider is dragged.
  lblNumMarkerSize_->repaint();
}

void MikeVisWidgetImpl::onComboActivated(int index) {
  if (index == shown_ || index < 0 || index >= MikeVis::kColourCount) return;
  // The picker's colour must be saved under the old index before shown_ moves on, or the user's
  // edit would be lost.
  colours_[shown_] = rgbaColor_->value();
  shown_ = index;
  rgbaColor_->setValue(colours_[index]);
}

MikeVisPrefsPage::MikeVisPrefsPage() : widget_(new MikeVisWidgetImpl) {}

QString MikeVisPrefsPage::title() { return QStringLiteral("Microphone Visualisation"); }

QWidget* MikeVisPrefsPage::widget() { return widget_; }

// Both colours are passed on, including one the user never displayed, which still has the value
// loaded at the start.
void MikeVisPrefsPage::apply() {
  MikeVis* prefs = mikeVis();
  prefs->setMarkerSize(widget_->sliderMarkerSize_->value());
  for (int index = 0; index < MikeVis::kColourCount; ++index) {
    prefs->setMvcColor(static_cast<MikeVisColor>(index), widget_->editedColour(index));
  }
}

QString MikeVisPrefsPage::helpFile() { return QStringLiteral("J_Data/microphonevispref.html"); }

}  // namespace JEditor
