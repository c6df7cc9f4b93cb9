/*
 * Sets the portal's help page on the geometry dialog and narrows the changes that reach it.
 */
#include "portal/portal_prop_dlg.h"

namespace JEditor {

PortalPropDlg::PortalPropDlg(const J::Portal& portal, bool readOnly, const QString& caption,
                            const QPixmap* icon, QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : GeomPropDlg(portal, readOnly, caption, icon, parent, name, modal, flags), portal_(portal) {
  setHelpPage("J_Data/portal.html");
}

PortalPropDlg::~PortalPropDlg() = default;

void PortalPropDlg::onObjectChanged(const J::Object& object) {
  // A notice about another object stops here, so the geometry tabs do not re-read for it.
  if (isOwnChange(object)) GeomPropDlg::onObjectChanged(object);
}

}  // namespace JEditor
