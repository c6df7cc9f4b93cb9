/*
 * Adds the frustum page to the instance dialog and passes change notices on to it. A notice that
 * isOwnChange turns down stops there; otherwise the instance pages are refreshed first, then the
 * frustum page, which re-reads the camera through the handle it got when made.
 */
#include "camera/camera_prop_dlg.h"

#include "camera/camera_frustum_pp_impl.h"

namespace JEditor {

CameraPropDlg::CameraPropDlg(const J::Object& camera, const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                             unsigned int options, bool readOnly, const QString& caption, const QPixmap* icon,
                             QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : InstancePropDlg(camera, geomBuilders, options, readOnly, caption, icon, parent, name, modal, flags),
      camera_(J::Camera::cast(camera)) {
  page_ = new CameraFrustumPPImpl(camera_, readOnly, nullptr, "CameraFrustumPPImpl", Qt::WindowFlags());
  addPage(page_, QStringLiteral("F&rustum"));
  setHelpPage("J_Data/camera.html");
}

CameraPropDlg::~CameraPropDlg() = default;

void CameraPropDlg::onObjectChanged(const J::Object& object) {
  if (!isOwnChange(object)) return;
  InstancePropDlg::onObjectChanged(object);
  page_->onObjectChanged();
}

}  // namespace JEditor
