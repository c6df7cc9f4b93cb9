// A camera instance: the body that places a camera in the world, with the view frustum it sees through. It
// has no geom, so it is never drawn or hit and keeps the zero box.
#pragma once

#include "jkworld/body.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"
#include "jmaths/box.h"

// The view volume of a camera: the front and far clip distances and the edges of the view window on the
// front plane.
struct JKWORLD_API JtViewFrustum {
  float front = 0.3f;
  float far = 100.0f;
  float left = -0.2f;
  float right = 0.2f;
  float top = 0.2f;
  float bottom = -0.2f;
};

class JKWORLD_API JtCameraInstance : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtCameraInstance, 2235)

 public:
  // A new stored camera with the default frustum.
  JtCameraInstance() {}
  // A new stored camera on the mover, without geom, with the default frustum.
  explicit JtCameraInstance(const JtOIDRef<JtMover>& onMover);
  // The blank prototype: the body's, and the default frustum.
  explicit JtCameraInstance(JtRegBlank* blank) : JtBody(blank) {}
  JtCameraInstance(const JtCameraInstance& other) = default;
  JtCameraInstance& operator=(const JtCameraInstance& other) = default;
  ~JtCameraInstance() override = default;

  JtOIDRef<JtCameraInstance> self() const { return JtOIDRef<JtCameraInstance>(JtStorableBase::self()); }
  using JtStorableBase::self;

  float frontClip() const { return frustum_.front; }
  unsigned int frontClip(float distance);
  float farClip() const { return frustum_.far; }
  unsigned int farClip(float distance);
  const JtViewFrustum& frustum() const { return frustum_; }
  unsigned int frustum(const JtViewFrustum& value);
  // The view window on the front plane: (left, bottom) to (right, top).
  Maths::Box2<float> frustumScreen() const;
  unsigned int frustumScreen(const Maths::Box2<float>& screen);
  // A camera is never hit.
  bool intersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit) const;
  // A new camera on the mover with this one's frustum and caps word.
  JtOIDRef<JtBody> clone(const JtOIDRef<JtMover>& onMover) const override;

 private:
  JtViewFrustum frustum_;
};
