// The homogeneous Sutherland-Hodgman clipper of the renderer's clipPolygon: a convex polygon of window-space
// corners against the planes of the clip box's sides and the depth range, in two fixed buffers on the stack.
#pragma once

#include <cstdint>

#include "jmaths/box.h"
#include "jmaths/vec.h"

namespace Draw {

struct ClipVertex {
  Maths::Vec4<float> position;
  uint32_t outcode;
};

class PolygonClipper {
 public:
  // Fewer corners than this are clipped; the buffers hold them and one more for each of the six planes.
  static constexpr unsigned int kMaximumCorners = 32;
  static constexpr unsigned int kBufferSize = kMaximumCorners + 6;

  // 0x1 left of, 0x2 right of, 0x4 above, 0x8 below the box (in multiples of w), 0x10 before the near plane,
  // 0x20 beyond the far one.
  static uint32_t outcode(const Maths::Vec4<float>& position, const Maths::Box2<float>& clip);

  // Clips the corners (overwritten with the result) against the planes of the mask's bits, lowest first; the
  // corners left, 0 when fewer than 3 remain or the polygon does not fit (logged).
  static unsigned int clip(unsigned int count, uint32_t planes, ClipVertex* corners, const Maths::Box2<float>& box);
};

}  // namespace Draw
