/*
 * Assembles the environment's property pages and keeps them in step: a change of this dialog's
 * object goes to the base class and then to each page, which reloads from the environment. Changes
 * of other objects are ignored.
 */
#include "environment/env_prop_dlg.h"

#include "environment/env_fog_pp_impl.h"
#include "environment/env_pp_impl.h"
#include "environment/env_sound_pp_impl.h"

namespace JEditor {

EnvPropDlg::EnvPropDlg(const J::Object& environment, bool readOnly, const QString& caption, const QPixmap* icon,
                       QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ObjPropDlg(environment, readOnly, caption, icon, parent, name, modal, flags), environment_(environment) {
  fog_ = new EnvFogPPImpl(environment_, readOnly, nullptr, "EnvFogPPImpl", Qt::WindowFlags());
  addPage(fog_, QStringLiteral("&Fog"));
  own_ = new EnvPPImpl(environment_, readOnly, nullptr, "EnvPPImpl", Qt::WindowFlags());
  addPage(own_, QStringLiteral("&Environment"));
  sound_ = new EnvSoundPPImpl(environment_, readOnly, nullptr, "EnvSoundPPImpl", Qt::WindowFlags());
  addPage(sound_, QStringLiteral("&Sound"));
  setHelpPage("J_Data/environment.html");
}

EnvPropDlg::~EnvPropDlg() = default;

void EnvPropDlg::onObjectChanged(const J::Object& object) {
  if (!isOwnChange(object)) return;
  ObjPropDlg::onObjectChanged(object);
  own_->onObjectChanged();
  fog_->onObjectChanged();
  sound_->onObjectChanged();
}

void EnvPropDlg::showEvent(QShowEvent* event) {
  ObjPropDlg::showEvent(event);
  // Runs at every showing, but the page's pending flag lets only the first call repair anything.
  // It follows the base class's handling, so that the swap's signal and undo record reach the
  // editor.
  fog_->repairCrossedDistances();
}

}  // namespace JEditor
