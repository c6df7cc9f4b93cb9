/*
 * Fills a form with the present cage preferences and copies the form back to ZoneVis in apply.
 * Until then, moving the slider changes only the number beside it.
 */
#include "zone/zone_vis_prefs_page.h"

#include "zone/zone_vis.h"

namespace JEditor {

ZoneVisWidgetImpl::ZoneVisWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  if (name) setObjectName(QString::fromUtf8(name));
  // The range comes before the value because a slider clamps what it is given to its present
  // range, 0 to 99 at first: a step of -3 would turn into 0.
  sliderCageThickness_->setRange(VisPrefs::kLeastStep, VisPrefs::kMostStep);
  const ZoneVis* prefs = zoneVis();
  sliderCageThickness_->setValue(prefs->cageThickness());
  lblNumCageThickness_->setText(QString::number(prefs->cageThickness()));
  rgbCageColor_->setValue(prefs->cageColor());
  connect(sliderCageThickness_, &QSlider::valueChanged, this, &ZoneVisWidgetImpl::onCageThicknessChanged);
}

void ZoneVisWidgetImpl::languageChange() { retranslateUi(this); }

void ZoneVisWidgetImpl::onCageThicknessChanged(int step) {
  lblNumCageThickness_->setText(QString::number(step));
  lblNumCageThickness_->repaint();
}

ZoneVisPrefsPage::ZoneVisPrefsPage() : widget_(new ZoneVisWidgetImpl) {}

QString ZoneVisPrefsPage::title() { return QStringLiteral("Zone Visualisation"); }

QWidget* ZoneVisPrefsPage::widget() { return widget_; }

void ZoneVisPrefsPage::apply() {
  ZoneVis* prefs = zoneVis();
  // Each setter signals for itself, so changing both values rebuilds a shown cage twice.
  prefs->setCageThickness(widget_->sliderCageThickness_->value());
  prefs->setCageColor(widget_->rgbCageColor_->value());
}

QString ZoneVisPrefsPage::helpFile() { return QStringLiteral("J_Data/zonevispref.html"); }

}  // namespace JEditor
