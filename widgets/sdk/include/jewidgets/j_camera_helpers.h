// A camera's viewing angle against the width it sees at a distance, and a square frustum against a field of
// view in degrees.
#pragma once

#include "jewidgets/export.h"
#include "jmaths/box.h"

namespace JEditor {

struct JEWIDGETS_API JCameraHelpers {
  JCameraHelpers& operator=(const JCameraHelpers&) = default;

  static float angleToWidth(float distance, float angle);
  static float widthToAngle(float distance, float width);
  // Degrees.
  static float frustumToFov(const Maths::Box2<float>& frustum, float distance);
  static Maths::Box2<float> fovToFrustum(float distance, float fovDegrees);
};

}  // namespace JEditor
