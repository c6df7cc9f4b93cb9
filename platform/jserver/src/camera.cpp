/*
 * Makes cameras on a group's mover and passes their frustum screen and clip distances to and from
 * the kernel camera. The getters go through readFrom with a fallback value, the setters through
 * writeTo, whose result they return.
 */
#include "jserver/camera.h"

#include "jkworld/camera_instance.h"
#include "jkworld/mover.h"
#include "jserver/group.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

Camera Camera::create(const char* name, const Group& group, const Database& database) {
  // A camera needs a mover to hang on, so a group handle that gives none yields an empty camera
  // and nothing is recorded.
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  if (!mover.valid()) return Camera();
  return Camera(recordOfNew(new JtCameraInstance(mover), name, database));
}

Maths::Box2<float> Camera::frustumScreen() const {
  // The default box is the fallback for a handle that gives no camera; the clip distances fall
  // back to 0 in the same way.
  return readFrom<JtCameraInstance>(*this, Maths::Box2<float>(),
                                    [](JtCameraInstance& camera) { return camera.frustumScreen(); });
}

unsigned int Camera::setFrustumScreen(const Maths::Box2<float>& screen) {
  // The kernel camera uses one name for reading and writing, and the argument selects the writing
  // overload.
  return writeTo<JtCameraInstance>(*this, [&screen](JtCameraInstance& camera) { return camera.frustumScreen(screen); });
}

float Camera::frontClip() const {
  return readFrom<JtCameraInstance>(*this, 0.0f, [](JtCameraInstance& camera) { return camera.frontClip(); });
}

unsigned int Camera::setFrontClip(float distance) {
  return writeTo<JtCameraInstance>(*this, [distance](JtCameraInstance& camera) { return camera.frontClip(distance); });
}

float Camera::farClip() const {
  return readFrom<JtCameraInstance>(*this, 0.0f, [](JtCameraInstance& camera) { return camera.farClip(); });
}

unsigned int Camera::setFarClip(float distance) {
  return writeTo<JtCameraInstance>(*this, [distance](JtCameraInstance& camera) { return camera.farClip(distance); });
}

}  // namespace J
