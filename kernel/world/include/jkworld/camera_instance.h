// A camera instance: the body that places a camera in the world, with the view frustum it sees through. It
// has no geom, so it is never drawn or hit and keeps the zero box.
#pragma once

#include "jkworld/body.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"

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
  // The blank prototype: the body's, and the default frustum.
  explicit JtCameraInstance(JtRegBlank* blank) : JtBody(blank) {}
  JtCameraInstance(const JtCameraInstance& other) = default;
  JtCameraInstance& operator=(const JtCameraInstance& other) = default;
  ~JtCameraInstance() override = default;

  const JtViewFrustum& frustum() const { return frustum_; }

 private:
  JtViewFrustum frustum_;
};
