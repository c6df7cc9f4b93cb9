// A colour of four floats.
#pragma once

class MColor {
 public:
  MColor() = default;
  MColor(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};
