// The packed colour of the system: one 32-bit value with alpha in bits 24-31, red 16-23, green 8-15 and
// blue 0-7. Float channels use the scale 1.0 = 256 byte units; packing rounds to nearest and saturates at 255.
#pragma once

#include <cstdint>

#include "jmaths/scalar.h"
#include "jmaths/vec.h"

namespace Maths {

class Color4b {
public:
  Color4b() : value_(0) {}
  Color4b(const Color4b&) = default;
  Color4b(unsigned int packed) : value_(packed) {}
  // The integer constructors combine their arguments without masking: each must be 0 to 255.
  Color4b(unsigned int red, unsigned int green, unsigned int blue) : value_(combine(red, green, blue, 255)) {}
  Color4b(unsigned int red, unsigned int green, unsigned int blue, unsigned int alpha)
      : value_(combine(red, green, blue, alpha)) {}
  Color4b(const Vec3<unsigned char>& c) : value_(combine(c.x, c.y, c.z, 255)) {}
  Color4b(const Vec4<unsigned char>& c) : value_(combine(c.x, c.y, c.z, c.w)) {}
  Color4b(const Vec3<float>& c) : value_(pack(c.x, c.y, c.z, 1.0f)) {}
  Color4b(const Vec4<float>& c) : value_(pack(c.x, c.y, c.z, c.w)) {}
  Color4b(const Vec4<unsigned int>& c) : value_(pack(c.x, c.y, c.z, c.w)) {}
  Color4b& operator=(const Color4b&) = default;

  unsigned int alpha() const { return value_ >> 24; }
  unsigned int red() const { return (value_ >> 16) & 0xFF; }
  unsigned int green() const { return (value_ >> 8) & 0xFF; }
  unsigned int blue() const { return value_ & 0xFF; }
  void alpha(unsigned int a) { setByte(24, a); }
  void red(unsigned int r) { setByte(16, r); }
  void green(unsigned int g) { setByte(8, g); }
  void blue(unsigned int b) { setByte(0, b); }
  unsigned int value() const { return value_; }
  void value(unsigned int packed) { value_ = packed; }
  operator unsigned int() const { return value_; }

  operator Vec4<unsigned char>() const {
    return {static_cast<unsigned char>(red()), static_cast<unsigned char>(green()),
            static_cast<unsigned char>(blue()), static_cast<unsigned char>(alpha())};
  }
  operator Vec4<float>() const {
    return {fixedToFloat(red(), 8), fixedToFloat(green(), 8), fixedToFloat(blue(), 8), fixedToFloat(alpha(), 8)};
  }
  operator Vec3<float>() const { return {fixedToFloat(red(), 8), fixedToFloat(green(), 8), fixedToFloat(blue(), 8)}; }

  // Each channel x * 256 rounded to nearest, 255 when that is 255 or more.
  uint32_t pack(float red, float green, float blue, float alpha) const {
    return combine(floatChannel(red), floatChannel(green), floatChannel(blue), floatChannel(alpha));
  }
  // Each channel, taken as a signed integer, saturated at 255.
  uint32_t pack(unsigned int red, unsigned int green, unsigned int blue, unsigned int alpha) const {
    return combine(intChannel(red), intChannel(green), intChannel(blue), intChannel(alpha));
  }

private:
  static uint32_t combine(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (a << 24) | (r << 16) | (g << 8) | b;
  }
  static uint32_t floatChannel(float c) {
    const int32_t fixed = floatToFixed(c, 8);
    return static_cast<uint32_t>(fixed >= 255 ? 255 : fixed);
  }
  static uint32_t intChannel(unsigned int c) {
    const int32_t value = static_cast<int32_t>(c);
    return static_cast<uint32_t>(value >= 255 ? 255 : value);
  }
  void setByte(int shift, unsigned int byte) {
    value_ = (value_ & ~(0xFFu << shift)) | ((byte & 0xFFu) << shift);
  }

  uint32_t value_;
};

// Saturating sum of the channels.
inline Color4b operator+(const Color4b& a, const Color4b& b) {
  return Color4b(a.pack(a.red() + b.red(), a.green() + b.green(), a.blue() + b.blue(), a.alpha() + b.alpha()));
}
// Difference of the channels (first minus second).
inline Color4b operator-(const Color4b& a, const Color4b& b) {
  return Color4b(a.pack(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue(), a.alpha() - b.alpha()));
}
// Product of the channels, not divided by 255: any product of 255 or more gives 255.
inline Color4b operator*(const Color4b& a, const Color4b& b) {
  return Color4b(a.pack(a.red() * b.red(), a.green() * b.green(), a.blue() * b.blue(), a.alpha() * b.alpha()));
}
// Each channel times the factor, rounded to nearest and saturated at 255.
inline Color4b operator*(const Color4b& c, float s) {
  return Color4b(c.pack(fixedToFloat(c.red(), 8) * s, fixedToFloat(c.green(), 8) * s,
                        fixedToFloat(c.blue(), 8) * s, fixedToFloat(c.alpha(), 8) * s));
}
inline Color4b operator*(float s, const Color4b& c) { return c * s; }
// s - channel / 256 for each channel.
inline Color4b operator-(float s, const Color4b& c) {
  return Color4b(c.pack(s - fixedToFloat(c.red(), 8), s - fixedToFloat(c.green(), 8),
                        s - fixedToFloat(c.blue(), 8), s - fixedToFloat(c.alpha(), 8)));
}

// (1 - t) * a + t * b per channel in single precision, rounded to nearest (ties to even).
inline Color4b interpolate(float t, const Color4b& a, const Color4b& b) {
  const float u = 1.0f - t;
  auto channel = [t, u](unsigned int from, unsigned int to) {
    const float mixed = u * static_cast<float>(from) + t * static_cast<float>(to);
    return static_cast<uint32_t>(floatToFixed(mixed, 0));
  };
  return Color4b((channel(a.alpha(), b.alpha()) << 24) | (channel(a.red(), b.red()) << 16) |
                 (channel(a.green(), b.green()) << 8) | channel(a.blue(), b.blue()));
}

}  // namespace Maths
