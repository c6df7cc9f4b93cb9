/*
 * Fills the form from the shared settings when the widget is built and writes them back only on
 * apply(), so moving the slider changes nothing but its number.
 */
#include "camera/cam_light_pref_page.h"

#include "camera/cam_light_pref.h"

namespace JEditor {

CamLightPrefWidgetImpl::CamLightPrefWidgetImpl(QWidget* parent) : CamLightPrefWidget(parent) {
  const CamLightPref& prefs = CamLightPref::instance();
  connect(sliderRange_, &QSlider::valueChanged, this, &CamLightPrefWidgetImpl::showRange);
  // The bounds must come before the value, since a slider clamps to its current range: with Qt's
  // default of 0 to 99, a stored -5 would become 0.
  sliderRange_->setRange(CamLightPref::kLeastRange, CamLightPref::kMostRange);
  sliderRange_->setValue(prefs.range());
  // Called directly because valueChanged stays silent when the value does not change, as with a
  // range of 0 on a slider already at 0.
  showRange(sliderRange_->value());
  rgbColor_->setValue(prefs.color());
}

void CamLightPrefWidgetImpl::showRange(int range) {
  lblNumRange_->setText(QString::number(range));
  // Draws the number at once, without waiting for the event loop.
  lblNumRange_->repaint();
}

void CamLightPrefWidgetImpl::apply() {
  CamLightPref& prefs = CamLightPref::instance();
  prefs.setRange(sliderRange_->value());
  prefs.setColor(rgbColor_->value());
}

CamLightPrefPrefsPage::CamLightPrefPrefsPage() : widget_(new CamLightPrefWidgetImpl) {}

QString CamLightPrefPrefsPage::title() { return QStringLiteral("Temporary Camera Light"); }

QWidget* CamLightPrefPrefsPage::widget() { return widget_; }

void CamLightPrefPrefsPage::apply() { widget_->apply(); }

QString CamLightPrefPrefsPage::helpFile() { return QStringLiteral("camlightpref.html"); }

Utils::Ref<PrefsPage> CamLightPref::createPage() { return Utils::Ref<PrefsPage>(new CamLightPrefPrefsPage); }

}  // namespace JEditor
