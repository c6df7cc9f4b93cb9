/*
 * Edits a copy of the camera marker preferences. The widget reads the size and colours from
 * CameraVis when made; its one picker holds the colour at shown_, while the other waits in
 * colours_. apply reads through editedColour, so the colour still in the picker is written as
 * well.
 */
#include "camera/camera_vis_prefs_page.h"

namespace JEditor {

CameraVisWidgetImpl::CameraVisWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  const CameraVis* prefs = cameraVis();
  connect(sliderMarkerSize_, &QSlider::valueChanged, this, &CameraVisWidgetImpl::onMarkerSizeChanged);
  sliderMarkerSize_->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  sliderMarkerSize_->setValue(prefs->markerSize());
  // Set here as well as in the slot: QSlider emits valueChanged only on a change, so a stored size
  // equal to the slider's current value would leave the label untouched.
  lblNumMarkerSize_->setText(QString::number(prefs->markerSize()));
  for (int index = 0; index < CameraVis::kColourCount; ++index) colours_[index] = prefs->colour(index);
  comboColorType_->addItems({QStringLiteral("Inactive"), QStringLiteral("Active")});
  comboColorType_->setCurrentIndex(0);
  rgbaColor_->setValue(colours_[0]);
  // activated comes from the user's choice and not from setCurrentIndex, so filling the combo does
  // not reach the slot.
  connect(comboColorType_, qOverload<int>(&QComboBox::activated), this, &CameraVisWidgetImpl::onComboActivated);
}

Maths::Color4b CameraVisWidgetImpl::editedColour(int index) const {
  // The kept copy of the shown colour goes stale while the picker is edited, so the picker has to
  // be asked first.
  if (index == shown_) return rgbaColor_->value();
  return index >= 0 && index < CameraVis::kColourCount ? colours_[index] : Maths::Color4b();
}

void CameraVisWidgetImpl::languageChange() { retranslateUi(this); }

void CameraVisWidgetImpl::onMarkerSizeChanged(int step) {
  lblNumMarkerSize_->setText(QString::number(step));
  lblNumMarkerSize_->repaint();
}

void CameraVisWidgetImpl::onComboActivated(int index) {
  if (index == shown_ || index < 0 || index >= CameraVis::kColourCount) return;
  // The picker must be saved before shown_ moves on. Going from 0 to 1, its value goes into
  // colours_[0] and colours_[1] is then loaded; with shown_ changed first, the inactive colour
  // would overwrite the active one.
  colours_[shown_] = rgbaColor_->value();
  shown_ = index;
  rgbaColor_->setValue(colours_[index]);
}

CameraVisPrefsPage::CameraVisPrefsPage() : widget_(new CameraVisWidgetImpl) {}

QString CameraVisPrefsPage::title() { return QStringLiteral("Camera Visualisation"); }

QWidget* CameraVisPrefsPage::widget() { return widget_; }

void CameraVisPrefsPage::apply() {
  CameraVis* prefs = cameraVis();
  prefs->setMarkerSize(widget_->sliderMarkerSize_->value());
  for (int index = 0; index < CameraVis::kColourCount; ++index) {
    prefs->setCvcColor(static_cast<CameraVisColor>(index), widget_->editedColour(index));
  }
}

QString CameraVisPrefsPage::helpFile() { return QStringLiteral("J_Data/cameravispref.html"); }

}  // namespace JEditor
