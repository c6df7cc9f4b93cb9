/*
 * Extends the instance snapshot with a camera's clips and view window. Reading, writing and
 * comparing each do the instance part first, then the camera's fields; creating, finding and
 * destroying go by the recorded name.
 */
#include "camera/camera_data.h"

#include "common/tolerance.h"
#include "jserver/camera.h"

namespace JEditor {

namespace {

// Puts the window into a four-part vector so that sameVector can compare its corners.
Maths::Vec4<float> cornersOf(const Maths::Box2<float>& window) {
  return Maths::Vec4<float>(window.x0, window.y0, window.x1, window.y1);
}

bool sameWindow(const Maths::Box2<float>& a, const Maths::Box2<float>& b) {
  return sameVector(cornersOf(a), cornersOf(b));
}

}  // namespace

CameraData::CameraData() = default;
CameraData::~CameraData() = default;

void CameraData::read(const J::Object& object, bool copy) {
  InstanceData::read(object, copy);
  const J::Camera camera = J::Camera::cast(object);
  // The instance part has been read by now; the camera's own fields keep their former values.
  if (!camera.valid()) return;
  farClip_ = camera.farClip();
  frontClip_ = camera.frontClip();
  frustumScreen_ = camera.frustumScreen();
}

// Returns true when the instance part or a camera field was set. Values within the tolerance are
// not sent to the engine, so writing an unchanged snapshot sets no clip or window.
bool CameraData::write(const J::Object& object, bool copy) {
  bool changed = InstanceData::write(object, copy);
  J::Camera camera = J::Camera::cast(object);
  if (!camera.valid()) return changed;
  if (!sameFloat(camera.farClip(), farClip_)) {
    camera.setFarClip(farClip_);
    changed = true;
  }
  if (!sameFloat(camera.frontClip(), frontClip_)) {
    camera.setFrontClip(frontClip_);
    changed = true;
  }
  if (!sameWindow(camera.frustumScreen(), frustumScreen_)) {
    camera.setFrustumScreen(frustumScreen_);
    changed = true;
  }
  return changed;
}

bool CameraData::equals(const JObjectData& other) const {
  // A snapshot of another type gives null here and so compares as unequal.
  const auto* same = dynamic_cast<const CameraData*>(&other);
  return same && InstanceData::equals(other) && sameFloat(farClip_, same->farClip_) &&
         sameFloat(frontClip_, same->frontClip_) && sameWindow(frustumScreen_, same->frustumScreen_);
}

J::Object CameraData::create() { return J::Camera::create(recordedName(), findGroup(), recordedDatabase()); }

J::Object CameraData::find() { return J::Camera::find(recordedName()); }

void CameraData::destroy() {
  J::Camera camera = J::Camera::find(recordedName());
  // When no camera has the recorded name, nothing happens.
  if (camera.valid()) camera.destroy();
}

}  // namespace JEditor
