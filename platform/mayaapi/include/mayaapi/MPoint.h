// A point of four doubles; w is 1 for the points a mesh gives.
#pragma once

class MPoint {
 public:
  MPoint() = default;
  MPoint(double x_, double y_, double z_, double w_ = 1.0) : x(x_), y(y_), z(z_), w(w_) {}
  // The point as homogeneous coordinates: x, y and z multiplied by w.
  MPoint& homogenize() {
    x *= w;
    y *= w;
    z *= w;
    return *this;
  }
  double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};
