/*
 * Adds the "Portal Instance" page to the tabs of the instance dialog and forwards changes to it. A
 * reported change must first pass isOwnChange(); then the base class handles it, and the added
 * page reads the portal again last.
 */
#include "portal_instance/portal_inst_prop_dlg.h"

#include "portal_instance/portal_inst_pp_impl.h"

namespace JEditor {

PortalInstPropDlg::PortalInstPropDlg(const J::Object& portal, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                                     unsigned int options, bool readOnly, const QString& caption,
                                     const QPixmap* icon, QWidget* parent, const char* name, bool modal,
                                     Qt::WindowFlags flags)
    : InstancePropDlg(portal, geomBuilders, options, readOnly, caption, icon, parent, name, modal, flags),
      portal_(J::PortalInstance::cast(portal)) {
  setHelpPage("J_Data/portalinstance.html");
  // Created in the body because the page takes portal_, which is cast only after the base class is
  // constructed.
  page_ = new PortalInstPPImpl(portal_, readOnly, nullptr, "PortalInstPPImpl", Qt::WindowFlags());
  addPage(page_, QStringLiteral("&Portal Instance"));
}

PortalInstPropDlg::~PortalInstPropDlg() = default;

void PortalInstPropDlg::onObjectChanged(const J::Object& object) {
  if (!isOwnChange(object)) return;
  InstancePropDlg::onObjectChanged(object);
  page_->onObjectChanged();
}

}  // namespace JEditor
