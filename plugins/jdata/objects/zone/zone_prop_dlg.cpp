/*
 * Adds the environment page to the common object dialog and passes change notices on to it.
 */
#include "zone/zone_prop_dlg.h"

#include "zone/zone_env_pp_impl.h"

namespace JEditor {

ZonePropDlg::ZonePropDlg(const J::Object& zone, bool readOnly, const QString& caption, const QPixmap* icon,
                         QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ObjPropDlg(zone, readOnly, caption, icon, parent, name, modal, flags), zone_(zone) {
  environment_ = new ZoneEnvPPImpl(zone_, readOnly, nullptr, "ZoneEnvPPImpl", Qt::WindowFlags());
  addPage(environment_, QStringLiteral("&Environment"));
  setHelpPage("J_Data/zone.html");
}

ZonePropDlg::~ZonePropDlg() = default;

void ZonePropDlg::onObjectChanged(const J::Object& object) {
  // What isOwnChange turns down stops here; otherwise the base dialog is brought up to date first
  // and the page after it.
  if (!isOwnChange(object)) return;
  ObjPropDlg::onObjectChanged(object);
  environment_->onObjectChanged();
}

}  // namespace JEditor
