// The tree row of a camera: an instance row labelled "Camera" with the camera icon, created, duplicated and
// deleted from the tree, whose menu adds "View through this Camera" for the camera selection tool.
#pragma once

#include "instance/instance_item_base.h"

namespace JEditor {

class CameraItem : public InstanceItemBase {
  Q_OBJECT

 public:
  explicit CameraItem(const J::Concept& concept);
  explicit CameraItem(const J::Object& object);
  ~CameraItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool isCreatable() override;
  // The instance menu, then the view entry: enabled while the camera selection tool exists, unless the view
  // is locked to this camera already.
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;

 public slots:
  // The screens look through the camera, the lock kept as it stands, as one undoable step.
  void onView();
};

}  // namespace JEditor
