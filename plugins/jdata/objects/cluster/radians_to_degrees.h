// Angles as the property pages show them: the engine keeps radians, the pages degrees.
#pragma once

#include "jmaths/vec.h"

namespace JEditor {

// Each component times the single-precision 180 / pi the pages use (57.2957763671875).
Maths::Vec3f radiansToDegrees(const Maths::Vec3f& radians);
// Each component times the single-precision pi / 180 the pages use (0.01745329238474369).
Maths::Vec3f degreesToRadians(const Maths::Vec3f& degrees);

}  // namespace JEditor
