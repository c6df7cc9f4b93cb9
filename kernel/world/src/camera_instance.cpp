/*
 * A body without geometry that carries a view frustum and can be cloned and streamed. The setters
 * store their values unchecked, mark the object modified and return 0.
 */
#include "jkworld/camera_instance.h"

JT_WORLD_REGISTER_PACKED(JtCameraInstance)

JtCameraInstance::JtCameraInstance(const JtOIDRef<JtMover>& onMover) : JtBody(onMover, JtOIDRef<JtGeom>()) {}

unsigned int JtCameraInstance::frontClip(float distance) {
  frustum_.front = distance;
  modified(true);
  return 0;
}

unsigned int JtCameraInstance::farClip(float distance) {
  frustum_.far = distance;
  modified(true);
  return 0;
}

unsigned int JtCameraInstance::frustum(const JtViewFrustum& value) {
  frustum_ = value;
  modified(true);
  return 0;
}

Maths::Box2<float> JtCameraInstance::frustumScreen() const {
  // The box takes its corners as left, bottom, right, top; the setter below undoes the same
  // mapping, y1 being the top.
  return Maths::Box2<float>(frustum_.left, frustum_.bottom, frustum_.right, frustum_.top);
}

unsigned int JtCameraInstance::frustumScreen(const Maths::Box2<float>& screen) {
  frustum_.left = screen.x0;
  frustum_.right = screen.x1;
  frustum_.top = screen.y1;
  frustum_.bottom = screen.y0;
  modified(true);
  return 0;
}

// Rays pass through a camera: it reports no hit.
bool JtCameraInstance::intersect(const Maths::Rayf&, bool, unsigned int, JtIntersection&) const { return false; }

// The copy sits on the given mover and takes over the frustum and caps.
JtOIDRef<JtBody> JtCameraInstance::clone(const JtOIDRef<JtMover>& onMover) const {
  JtProtector<JtCameraInstance> copy(new JtCameraInstance(onMover));
  copy->frustum(frustum_);
  copy->setCaps(caps());
  return copy->self();
}

unsigned int JtCameraInstance::pack(DStream& stream) const {
  JtBody::pack(stream);
  stream.put(frustum_.front);
  stream.put(frustum_.far);
  stream.put(frustum_.left);
  stream.put(frustum_.right);
  stream.put(frustum_.top);
  return stream.put(frustum_.bottom);
}

// Reads in the order pack writes. The first failure stops further reads, but values already read
// stay in the frustum.
unsigned int JtCameraInstance::unpack(DStream& stream) {
  unsigned int result = JtBody::unpack(stream);
  for (float* value :
       {&frustum_.front, &frustum_.far, &frustum_.left, &frustum_.right, &frustum_.top, &frustum_.bottom}) {
    if (result == 0) result = stream.get(*value);
  }
  return result;
}
