// Reference computations for the transform tests: plain 4x4 products and inverses in double precision that
// take no shortcut, and random transforms of each kind with the flags their contents deserve.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "jmaths/affine4f.h"
#include "jmaths/matrix4f.h"
#include "jmaths/quat4f.h"

namespace PlainMaths {

// Elements are m[row][column] in the row-vector convention, so a translation sits in row 3 and the
// projective terms in column 3. There are no flags here: the functions below work from the sixteen
// numbers alone, which makes their results independent of any flag-based shortcut.
struct Plain {
  double m[4][4];
};

inline Plain fromMatrix(const Maths::Matrix4f& a) {
  Plain p;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) p.m[i][j] = a[i][j];
  }
  return p;
}

// Reads three elements of each row and supplies the fourth column as 0, 0, 0, 1, so that an affine
// transform can go through the same 4x4 product and inverse as a full matrix.
inline Plain fromAffine(const Maths::Affine4f& a) {
  Plain p;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) p.m[i][j] = a[i][j];
    p.m[i][3] = i == 3 ? 1.0 : 0.0;
  }
  return p;
}

inline Plain multiply(const Plain& a, const Plain& b) {
  Plain r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = 0.0;
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    }
  }
  return r;
}

// Gauss-Jordan elimination: r starts as the identity and receives the same row operations that
// turn a into the identity, which leaves the inverse in r. The source must be invertible, since a
// column without a nonzero pivot would divide by zero.
inline Plain inverse(const Plain& source) {
  Plain a = source;
  Plain r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] = i == j ? 1.0 : 0.0;
  }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    // Taking the largest remaining element of the column limits rounding error and copes with a
    // zero on the diagonal. Rows above c are already reduced and must stay out of the search.
    for (int k = c + 1; k < 4; ++k) {
      if (std::fabs(a.m[k][c]) > std::fabs(a.m[pivot][c])) pivot = k;
    }
    for (int j = 0; j < 4; ++j) {
      std::swap(a.m[c][j], a.m[pivot][j]);
      std::swap(r.m[c][j], r.m[pivot][j]);
    }
    // Copied first because the loop overwrites a.m[c][c] with 1 at j == c; later elements would
    // otherwise be divided by 1.
    const double p = a.m[c][c];
    for (int j = 0; j < 4; ++j) {
      a.m[c][j] /= p;
      r.m[c][j] /= p;
    }
    // Clearing the column above the pivot as well as below it makes a back substitution
    // unnecessary.
    for (int k = 0; k < 4; ++k) {
      if (k == c) continue;
      const double f = a.m[k][c];
      for (int j = 0; j < 4; ++j) {
        a.m[k][j] -= f * a.m[c][j];
        r.m[k][j] -= f * r.m[c][j];
      }
    }
  }
  return r;
}

// Largest element difference relative to the size of the expected matrix.
inline double relativeError(const Plain& actual, const Plain& expected) {
  // Starting the scale at 1 makes the error absolute for small matrices. With a largest expected
  // element of 10, a difference of 0.001 counts as 0.0001; with 0.1 it stays 0.001.
  double scale = 1.0, worst = 0.0;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      scale = std::fmax(scale, std::fabs(expected.m[i][j]));
      worst = std::fmax(worst, std::fabs(actual.m[i][j] - expected.m[i][j]));
    }
  }
  return worst / scale;
}

inline ::testing::AssertionResult near(const Plain& actual, const Plain& expected, double tolerance) {
  const double error = relativeError(actual, expected);
  if (error <= tolerance) return ::testing::AssertionSuccess();
  std::string text = "relative error " + std::to_string(error) + "\nactual / expected:\n";
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) text += std::to_string(actual.m[i][j]) + " ";
    text += "  /  ";
    for (int j = 0; j < 4; ++j) text += std::to_string(expected.m[i][j]) + " ";
    text += "\n";
  }
  return ::testing::AssertionFailure() << text;
}

// The kinds of transform the flags distinguish.
enum class Kind { Identity, Translation, Rotation, RigidMotion, UniformScale, NonUniformScale, Skew, HalfTurn,
                  Mirror, General };

// The names are indexed by the enum's value, so they must keep the order of Kind.
inline const char* kindName(Kind kind) {
  static const char* const names[] = {"identity", "translation", "rotation", "rigid", "uniform scale",
                                      "non-uniform scale", "skew", "half turn", "mirror", "general"};
  return names[static_cast<int>(kind)];
}

constexpr Kind kAllKinds[] = {Kind::Identity,     Kind::Translation,     Kind::Rotation, Kind::RigidMotion,
                              Kind::UniformScale, Kind::NonUniformScale, Kind::Skew,     Kind::HalfTurn,
                              Kind::Mirror,       Kind::General};

// All draws come from one engine, so a seed fixes the sequence, and adding or reordering a draw
// changes every transform made after it.
class RandomTransforms {
public:
  explicit RandomTransforms(unsigned int seed) : engine_(seed) {}

  float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(engine_); }

  // The braces guarantee that x, y and z are drawn in that order; function arguments in
  // parentheses would have no fixed order.
  Maths::Vec3<float> vector(float range) { return {uniform(-range, range), uniform(-range, range), uniform(-range, range)}; }

  Maths::Quat4f rotation() {
    Maths::Vec3<float> axis = vector(1.0f);
    axis.normalize();
    return Maths::Quat4f(axis, uniform(0.1f, 3.0f));
  }

  // An affine transform of the kind, its flags from buildFlags (so that they describe the contents).
  Maths::Affine4f affine(Kind kind) {
    Maths::Affine4f a;
    a.setIdentity();
    switch (kind) {
      case Kind::Identity: break;
      case Kind::Translation: a.tvec3() = vector(10.0f); break;
      case Kind::Rotation: a.setRotation(rotation()); break;
      case Kind::RigidMotion:
        a.setRotation(rotation());
        a.tvec3() = vector(10.0f);
        break;
      case Kind::UniformScale:
        a.setRotation(rotation());
        a.addScaling(uniform(0.2f, 40.0f));
        a.tvec3() = vector(10.0f);
        break;
      case Kind::NonUniformScale:
        a.setRotation(rotation());
        // The middle range starts above the other two, so the factors differ by at least 1 and the
        // scale cannot come out uniform by chance.
        a.addScaling(Maths::Vec3<float>(uniform(0.2f, 5.0f), uniform(6.0f, 9.0f), uniform(0.2f, 5.0f)));
        a.tvec3() = vector(10.0f);
        break;
      case Kind::Skew:
        a.up() = a.up() + a.side() * uniform(0.3f, 0.9f);
        a.tvec3() = vector(10.0f);
        break;
      // Two negated axes keep the determinant at +1: an exact rotation by pi about z, which
      // rotation() does not reach because its angles end at 3.0.
      case Kind::HalfTurn:
        a.side() = Maths::Vec3<float>(-1.0f, 0.0f, 0.0f);
        a.up() = Maths::Vec3<float>(0.0f, -1.0f, 0.0f);
        a.tvec3() = vector(10.0f);
        break;
      // One negated axis gives determinant -1, so this is no rotation although its axes are still
      // orthonormal.
      case Kind::Mirror:
        a.direction() = Maths::Vec3<float>(0.0f, 0.0f, -1.0f);
        a.tvec3() = vector(10.0f);
        break;
      // An affine transform has no fourth column to fill, so this kind yields the identity here;
      // matrix() asks for NonUniformScale instead.
      case Kind::General: break;
    }
    a.buildFlags();
    return a;
  }

  Maths::Matrix4f matrix(Kind kind) {
    Maths::Matrix4f m(affine(kind == Kind::General ? Kind::NonUniformScale : kind));
    if (kind == Kind::General) {
      // The fourth column is written after the affine part set the flags, hence kGeneral is added
      // by hand below. Row 3 gets a value here too, which the next statement replaces with one
      // from 1 to 2.
      for (unsigned int i = 0; i < 4; ++i) m[i].w = uniform(-0.5f, 0.5f);
      m[3].w = uniform(1.0f, 2.0f);
      m.setflags(m.getflags() | Maths::kGeneral);
    }
    return m;
  }

private:
  std::mt19937 engine_;
};

}  // namespace PlainMaths
