/*
 * Builds wedges, each a 16-bit vertex index with a normal, a colour and texture coordinates, and
 * compares two by normal and texture coordinates without any tolerance, leaving vertex and colour
 * out.
 */
#include "jkworld/wedge.h"

#include <cstring>

namespace {

bool isPositiveZero(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == 0;
}

}  // namespace

JtWedge::JtWedge(const Maths::Vec3<float>& normal)
    : vertex_(0), normal_(normal), color_(0xFFFFFFFFu), texco_(0.0f, 0.0f) {}

// Only the low 16 bits of the index are kept: 0x10002 becomes 2.
JtWedge::JtWedge(float nx, float ny, float nz, float u, float v, unsigned int vertex)
    : vertex_(static_cast<uint16_t>(vertex)), normal_(nx, ny, nz), color_(0xFFFFFFFFu), texco_(u, v) {}

JtWedge::JtWedge(unsigned int vertex, Maths::Color4b color, const Maths::Vec3<float>& normal,
                 const Maths::Vec2<float>& texco)
    : vertex_(static_cast<uint16_t>(vertex)), normal_(normal), color_(color), texco_(texco) {}

bool JtWedge::operator==(const JtWedge& other) const {
  for (unsigned int axis = 0; axis < 3; ++axis) {
    if (!isPositiveZero(normal_[axis] - other.normal_[axis])) return false;
  }
  return texco_.x == other.texco_.x && texco_.y == other.texco_.y;
}
