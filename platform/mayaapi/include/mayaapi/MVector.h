// A vector of three doubles.
#pragma once

class MVector {
 public:
  MVector() = default;
  MVector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

  double x = 0.0, y = 0.0, z = 0.0;
};
