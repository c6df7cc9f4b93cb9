/*
 * Adds the two light pages to the geometry dialog and passes changes of the light on to them,
 * after the geometry part has dealt with them.
 */
#include "light/light_prop_dlg.h"

#include "light/light_angle_pp_impl.h"
#include "light/light_ci_pp_impl.h"

namespace JEditor {

LightPropDlg::LightPropDlg(const J::Light& light, bool readOnly, const QString& caption, const QPixmap* icon,
                           QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : GeomPropDlg(light, readOnly, caption, icon, parent, name, modal, flags), light_(light) {
  // The page starts without a parent and is handed to addPage; the pointer is kept so that
  // onObjectChanged can refresh it.
  colourIntensity_ = new LightCIPPImpl(light_, readOnly, nullptr, "LightCIPPImpl", Qt::WindowFlags());
  addPage(colourIntensity_, QStringLiteral("&Color/Intensity"));
  angles_ = new LightAnglePPImpl(light_, readOnly, nullptr, "LightAnglePPImpl", Qt::WindowFlags());
  addPage(angles_, QStringLiteral("&Angles"));
  setHelpPage("J_Data/light.html");
}

LightPropDlg::~LightPropDlg() = default;

void LightPropDlg::onObjectChanged(const J::Object& object) {
  // An object that isOwnChange turns down refreshes neither the geometry tabs nor the light pages.
  if (!isOwnChange(object)) return;
  GeomPropDlg::onObjectChanged(object);
  colourIntensity_->onObjectChanged();
  angles_->onObjectChanged();
}

}  // namespace JEditor
