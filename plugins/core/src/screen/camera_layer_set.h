// The layer set that holds the screen's camera layer, with the cursor the screen shows over it.
#pragma once

#include <QtGui/QCursor>

#include "jemanager/je_screen.h"
#include "jeplugcore/layer_set.h"

namespace JEditor {

class CameraLayerSet : public LayerSet {
 public:
  explicit CameraLayerSet(const HJeCameraLayer& layer) : layer_(layer) {}

  const QCursor* cursor() override { return &cursor_; }
  JeLayer* layer() override { return layer_.get(); }
  void setVisible(bool visible) override;
  // "Camera - %1": the camera's name quoted, "<temporary>" for a camera without a name, "no camera" when the
  // layer or its camera is not valid.
  QString name() override;

  const HJeCameraLayer& cameraLayer() const { return layer_; }
  void setCursor(const QCursor& cursor) { cursor_ = cursor; }

 private:
  HJeCameraLayer layer_;
  QCursor cursor_{Qt::ArrowCursor};
};

}  // namespace JEditor
