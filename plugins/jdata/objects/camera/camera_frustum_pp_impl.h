// The "Frustum" page of a camera: its front and far clipping distances and its field of view in degrees,
// which the engine keeps as the view window on the front plane. The page writes square windows centred on the
// view axis, and rebuilds the window when the front clip moves so that the angle stays as shown.
#pragma once

#include "camera/camera_frustum_pp.h"
#include "jserver/camera.h"

namespace JEditor {

class CameraFrustumPPImpl : public CameraFrustumPP {
  Q_OBJECT

 public:
  CameraFrustumPPImpl(const J::Camera& camera, bool readOnly, QWidget* parent, const char* name,
                      Qt::WindowFlags flags);
  ~CameraFrustumPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Shows the camera's clips and field of view again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onChangedFarClip(float distance);
  void onChangedFrontClip(float distance);
  void onChangedFOV(float degrees);

 private:
  J::Camera camera_;
};

}  // namespace JEditor
