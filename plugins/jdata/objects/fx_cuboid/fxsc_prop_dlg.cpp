/*
 * Adds one page to those of the fx source dialog and keeps it up to date. A reported change passes
 * the own-change test, then goes to the base dialog and last to the cuboid page.
 */
#include "fx_cuboid/fxsc_prop_dlg.h"

#include "fx_cuboid/fxs_cuboid_pp_impl.h"

namespace JEditor {

FXSCuboidPropDlg::FXSCuboidPropDlg(const J::Object& object, bool readOnly, const QString& caption,
                                   const QPixmap* icon, QWidget* parent, const char* name, bool modal,
                                   Qt::WindowFlags flags)
    : FXSPropDlg(object, readOnly, caption, icon, parent, name, modal, flags), object_(object) {
  cuboid_ = new FXSCuboidPPImpl(J::FxSourceCuboid::cast(object_), readOnly, nullptr, "FXSCuboidPPImpl",
                                Qt::WindowFlags());
  addPage(cuboid_, QStringLiteral("C&uboid"));
  setHelpPage("J_Data/fxsourcecuboid.html");
}

FXSCuboidPropDlg::~FXSCuboidPropDlg() = default;

void FXSCuboidPropDlg::onObjectChanged(const J::Object& object) {
  // Returning here keeps both the inherited pages and the cuboid page from reading again.
  if (!isOwnChange(object)) return;
  FXSPropDlg::onObjectChanged(object);
  cuboid_->onObjectChanged();
}

}  // namespace JEditor
