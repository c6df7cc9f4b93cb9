/*
 * Gives a camera its tree row and a menu entry that hands the camera to the camera selection tool.
 * contextMenu decides whether the entry can be chosen; onView looks the tool up again when
 * triggered, so it does not rely on the one found while the menu was built.
 */
#include "camera/camera_item.h"

#include <QtWidgets/QMenu>

#include "camera/camera_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/ref_holder.h"
#include "jeplugcore/camera_select.h"
#include "jserver/camera.h"

namespace JEditor {

CameraItem::CameraItem(const J::Concept& concept) : InstanceItemBase(concept) {}
CameraItem::CameraItem(const J::Object& object) : InstanceItemBase(object) {}
CameraItem::~CameraItem() = default;

QString CameraItem::typeText() { return QStringLiteral("Camera"); }
QPixmap* CameraItem::pixmap() { return const_cast<QPixmap*>(CameraBuilder::instance().pixmap()); }
bool CameraItem::isCreatable() { return true; }

Utils::Ref<RefHolder> CameraItem::contextMenu(QMenu* menu) {
  const Utils::Ref<RefHolder> holder = InstanceItemBase::contextMenu(menu);
  // Without a holder from the instance row the menu is left as it is, with no view entry.
  if (!holder) return holder;
  if (!menu->isEmpty()) menu->addSeparator();
  QAction* view = menu->addAction(QStringLiteral("View through this Camera"));
  connect(view, &QAction::triggered, this, &CameraItem::onView);
  const Utils::Ref<CameraSelect> cameras = getCameraSelect();
  // Both conditions must hold: an unlocked view through this same camera leaves the entry enabled.
  const bool shownLocked = cameras && cameras->locked() && cameras->activeCamera() == object();
  view->setEnabled(cameras && !shownLocked);
  return holder;
}

void CameraItem::onView() {
  const Utils::Ref<CameraSelect> cameras = getCameraSelect();
  if (cameras) cameras->setCamera(J::Camera::cast(object()), cameras->locked(), true);
}

}  // namespace JEditor
