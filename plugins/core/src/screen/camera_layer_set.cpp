/*
 * Shows, hides and names the camera layer, treating a missing or invalid layer as one without a
 * camera.
 */
#include "screen/camera_layer_set.h"

namespace JEditor {

void CameraLayerSet::setVisible(bool visible) {
  if (layer_ && layer_->valid()) layer_->setVisible(visible);
}

QString CameraLayerSet::name() {
  // An invalid layer yields a default J::Camera, so the one test below covers both cases.
  const J::Camera camera = layer_ && layer_->valid() ? layer_->camera() : J::Camera();
  if (!camera.valid()) return QStringLiteral("Camera - no camera");
  const QString cameraName = QString::fromUtf8(static_cast<const char*>(camera.name()));
  return QStringLiteral("Camera - %1").arg(cameraName.isEmpty() ? QStringLiteral("<temporary>")
                                                                 : QStringLiteral("'%1'").arg(cameraName));
}

}  // namespace JEditor
