/*
 * Fills the portal preferences form from PortalVis and writes the form back on apply(). Moving a
 * slider changes only the number beside it. A colour edit lives in the picker until another colour
 * is chosen, and only then goes into colours_. The picker belongs to index shown_ throughout, so
 * editedColour() reads the picker for that index and the array for the others, and apply() gets
 * the latest edit without storing it first.
 */
#include "portal/portal_vis_prefs_page.h"

namespace JEditor {

namespace {

void showStep(QLabel* number, int step) {
  // repaint() draws the number at once instead of waiting for the event loop, so it keeps up with
  // a dragged slider.
  number->setText(QString::number(step));
  number->repaint();
}

}  // namespace

PortalVisWidgetImpl::PortalVisWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  const PortalVis* prefs = portalVis();
  sliderNormThickness_->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  sliderNormThickness_->setValue(prefs->normThickness());
  lblNumNormThickness_->setText(QString::number(prefs->normThickness()));
  // Connected after setValue(), so loading does not run the slot; that is why the label is filled
  // directly above.
  connect(sliderNormThickness_, &QSlider::valueChanged, this, &PortalVisWidgetImpl::onNormThicknessChanged);
  sliderNormSize_->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  sliderNormSize_->setValue(prefs->normSize());
  lblNumNormSize_->setText(QString::number(prefs->normSize()));
  connect(sliderNormSize_, &QSlider::valueChanged, this, &PortalVisWidgetImpl::onNormSizeChanged);
  for (int index = 0; index < PortalVis::kColourCount; ++index) {
    colours_[index] = prefs->colour(index);
    comboColorType_->addItem(QString::fromUtf8(PortalVis::colourText(index)));
  }
  comboColorType_->setCurrentIndex(0);
  rgbaColor_->setValue(colours_[0]);
  // activated reports a user's choice only, not setCurrentIndex() above.
  connect(comboColorType_, qOverload<int>(&QComboBox::activated), this, &PortalVisWidgetImpl::onComboActivated);
}

Maths::Color4b PortalVisWidgetImpl::editedColour(int index) const {
  if (index == shown_) return rgbaColor_->value();
  // An index out of range gets a default-made colour instead of reading past the array.
  return index >= 0 && index < PortalVis::kColourCount ? colours_[index] : Maths::Color4b();
}

void PortalVisWidgetImpl::languageChange() { retranslateUi(this); }

void PortalVisWidgetImpl::onNormThicknessChanged(int step) { showStep(lblNumNormThickness_, step); }

void PortalVisWidgetImpl::onNormSizeChanged(int step) { showStep(lblNumNormSize_, step); }

void PortalVisWidgetImpl::onComboActivated(int index) {
  if (index == shown_ || index < 0 || index >= PortalVis::kColourCount) return;
  // The picker's colour must be stored before shown_ moves on: going from 0 to 2 saves it in
  // colours_[0], then loads colours_[2].
  colours_[shown_] = rgbaColor_->value();
  shown_ = index;
  rgbaColor_->setValue(colours_[index]);
}

PortalVisPrefsPage::PortalVisPrefsPage() : widget_(new PortalVisWidgetImpl) {}

QString PortalVisPrefsPage::title() { return QStringLiteral("Portal Visualisation"); }

QWidget* PortalVisPrefsPage::widget() { return widget_; }

void PortalVisPrefsPage::apply() {
  PortalVis* prefs = portalVis();
  prefs->setNormThickness(widget_->sliderNormThickness_->value());
  prefs->setNormSize(widget_->sliderNormSize_->value());
  for (int index = 0; index < PortalVis::kColourCount; ++index) {
    prefs->setPvcColor(static_cast<PortalVisColor>(index), widget_->editedColour(index));
  }
}

QString PortalVisPrefsPage::helpFile() { return QStringLiteral("J_Data/portalvispref.html"); }

}  // namespace JEditor
