/*
 * Checks vectors and quaternions, partly against hand-worked values and partly by reaching the
 * same rotation along two routes, such as a quaternion product and the product of the matching
 * matrices. Vectors are rows multiplied from the left, so matrix products read in the order the
 * transforms apply. A quaternion and its negative are the same rotation, and the tests choose
 * their comparison according to whether the sign is settled. Random cases come from a fixed seed
 * in the shared generator.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "jmaths/matrix3f.h"
#include "jmaths/matrix4f.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "plain_matrix.h"

namespace {

using Maths::Matrix3f;
using Maths::Matrix4f;
using Maths::Quat4f;
using Maths::Vec2;
using Maths::Vec3;
using Maths::Vec4;

// As a float this is not exactly pi, so the sines and cosines of its fractions miss 0 by a little
// and the rotation checks need tolerances.
constexpr float kPi = 3.14159265f;

// Compares component by component, so q and -q count as different. Where either sign is a valid
// answer, use Quat4f::equal instead.
void expectQuatNear(const Quat4f& actual, const Quat4f& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// ---- Vectors -------------------------------------------------------------------------------------------

TEST(VecTest, ZeroAndNormalisation) {
  Vec4<float> v(0.0f);
  // A zero vector must stay zero when normalised, not turn into NaN through a division by its
  // length.
  v.normalize();
  EXPECT_TRUE(v.isZero());
  // isZero is stricter than comparing with 0: a component of -0.0 makes it false.
  EXPECT_FALSE(Vec4<float>(-0.0f, 0.0f, 0.0f, 0.0f).isZero());
  Vec4<float> w(3.0f, 0.0f, 4.0f, 0.0f);
  EXPECT_EQ(w.modulus(), 5.0f);
  w.normalize();
  // EXPECT_FLOAT_EQ leaves room for the last bits, as normalising may round 4 / 5 differently from
  // the literal.
  EXPECT_FLOAT_EQ(w.z, 0.8f);
  w.zero();
  EXPECT_TRUE(w.isZero());

  Vec3<float> u(0.0f, 0.0f, 0.0f);
  u.normalize();
  EXPECT_EQ(u.modulusSquared(), 0.0f);
  EXPECT_EQ(u.modulus(), 0.0f);
  EXPECT_EQ(Vec3<float>(0.0f, 3.0f, 4.0f).modulus(), 5.0f);
}

TEST(VecTest, EqualityByDifferenceAndTolerance) {
  const Vec4<float> zero(0.0f);
  const Vec4<float> negativeZero(-0.0f, 0.0f, 0.0f, 0.0f);
  // The sign of the difference decides, so != is not symmetric when signed zeros meet.
  EXPECT_FALSE(zero != negativeZero);  // 0 - (-0) is +0
  EXPECT_TRUE(negativeZero != zero);   // -0 - 0 is -0
  EXPECT_TRUE(zero != Vec4<float>(0.0f, 0.0f, 0.0f, 1.0f));

  const Vec4<float> a(1.0f, 2.0f, 3.0f, 4.0f);
  const Vec4<float> b(1.5f, 2.0f, 3.0f, 4.0f);
  EXPECT_FALSE(a.equal(b, 0.5f));  // strictly below the tolerance
  EXPECT_TRUE(a.equals(b, 0.5f));  // at most the tolerance
  EXPECT_FALSE(a.equals(b, 0.25f));
  EXPECT_TRUE(Vec3<float>(1.0f, 2.0f, 3.0f).equals(Vec3<float>(1.001f, 2.0f, 2.999f), 0.002f));
  EXPECT_FALSE(Vec3<float>(1.0f, 2.0f, 3.0f).equals(Vec3<float>(1.0f, 2.0f, 3.01f), 0.002f));
  // The components differ by +0.25 and -0.25: both directions count, and a difference equal to the
  // tolerance passes.
  EXPECT_TRUE(Vec2<float>(1.0f, 2.0f).equals(Vec2<float>(1.25f, 1.75f), 0.25f));
  EXPECT_FALSE(Vec2<float>(1.0f, 2.0f).equals(Vec2<float>(1.0f, 2.5f), 0.25f));
}

TEST(VecTest, ArithmeticAndAliasedViews) {
  const Vec3<float> x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
  const Vec3<float> z = Maths::cross(x, y);
  EXPECT_EQ(z.z, 1.0f);
  EXPECT_EQ(Maths::cross(y, x).z, -1.0f);
  // Works out as (2, 4, 6) - (1, 1, 1) = (1, 3, 5), halved to (0.5, 1.5, 2.5); the dot product
  // below is then 1 + 0 + 5 = 6.
  const Vec3<float> v = (Vec3<float>(1.0f, 2.0f, 3.0f) * 2.0f - Vec3<float>(1.0f, 1.0f, 1.0f)) / 2.0f;
  EXPECT_EQ(v.x, 0.5f);
  EXPECT_EQ(v.z, 2.5f);
  EXPECT_EQ(Maths::dot(v, Vec3<float>(2.0f, 0.0f, 2.0f)), 6.0f);
  EXPECT_EQ(Maths::distanceSquared(x, y), 2.0f);

  Vec4<float> four(Vec3<float>(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(four.w, 1.0f);
  // vec3() is a view of the same storage, so the write must show up through the index operator.
  four.vec3().y = 7.0f;
  EXPECT_EQ(four[1], 7.0f);
  // From (1, 7, 3, 1), adding 1 gives (2, 8, 4, 2) and doubling gives (4, 16, 8, 4).
  four += Vec4<float>(1.0f);
  four *= 2.0f;
  EXPECT_EQ((-four).x, -4.0f);
  const Vec4<float> fromTwo(Vec2<float>(5.0f, 6.0f));
  EXPECT_EQ(fromTwo.z, 0.0f);
  EXPECT_EQ(fromTwo.w, 1.0f);

  const Vec4<unsigned int> sum = Vec4<unsigned int>(1, 2, 3, 4) + Vec4<unsigned int>(10, 20, 30, 40);
  EXPECT_EQ(sum.w, 44u);
  EXPECT_EQ((sum - Vec4<unsigned int>(1, 2, 3, 4)).x, 10u);
  EXPECT_EQ((sum * Vec4<unsigned int>(2, 2, 2, 2)).y, 44u);
  EXPECT_EQ((Vec2<unsigned int>(3, 4) * Vec2<unsigned int>(5, 6)).y, 24u);
}

TEST(VecTest, TransformsByMatrices) {
  Matrix4f m;
  m.setIdentity();
  // With row vectors, a quarter turn about z takes x to y. The point (1, 0, 0) goes to (0, 1, 0),
  // and the position then moves it to (10, 1, 0).
  m.setRotation(Vec3<float>(0.0f, 0.0f, 1.0f), kPi / 2);
  m.position(Vec3<float>(10.0f, 0.0f, 0.0f));
  const Vec3<float> p = Vec3<float>(1.0f, 0.0f, 0.0f).transform(m);
  EXPECT_NEAR(p.x, 10.0f, 1e-6f);
  EXPECT_NEAR(p.y, 1.0f, 1e-6f);
  const Vec3<float> viaOperator = Vec3<float>(1.0f, 0.0f, 0.0f) * m;
  EXPECT_EQ(viaOperator.y, p.y);
  // rotate leaves out the position, so x stays near 0 where transform gave 10.
  const Vec3<float> d = Vec3<float>(1.0f, 0.0f, 0.0f).rotate(m);
  EXPECT_NEAR(d.x, 0.0f, 1e-6f);
  const Vec3<float> back = p.inverseTransform(m);
  EXPECT_NEAR(back.x, 1.0f, 1e-6f);
  EXPECT_NEAR(back.y, 0.0f, 1e-6f);

  Matrix4f identity;
  identity.setIdentity();
  EXPECT_EQ(Vec3<float>(3.0f, 4.0f, 5.0f).inverseTransform(identity).z, 5.0f);

  Matrix4f projective;
  projective.setIdentity();
  // These two elements make the resulting w equal to the incoming z. The flags are set to kGeneral
  // afterwards because the fourth column is no longer 0, 0, 0, 1.
  projective[2][3] = 1.0f;
  projective[3][3] = 0.0f;
  projective.setflags(Maths::kGeneral);
  const Vec4<float> clip = Vec4<float>(1.0f, 2.0f, 4.0f, 1.0f).transform(projective);
  // w is 4 x 1 + 1 x 0 = 4. z stays 4 as well, which shows that transform does not divide by w.
  EXPECT_EQ(clip.w, 4.0f);
  EXPECT_EQ(clip.z, 4.0f);
}

// ---- Quaternions ---------------------------------------------------------------------------------------

TEST(QuatTest, MatrixRoundTripsOnBothBranches) {
  PlainMaths::RandomTransforms random(21);
  for (int i = 0; i < 200; ++i) {
    Vec3<float> axis = random.vector(1.0f);
    axis.normalize();
    // Angles near a half turn give a trace below 0 and take the largest-diagonal branch.
    const float angle = i % 2 ? random.uniform(0.0f, 1.5f) : random.uniform(2.6f, 3.14f);
    const Quat4f q(axis, angle);
    // The braces matter: with parentheses this line would declare a function instead of a
    // quaternion.
    const Quat4f back{Matrix3f(q)};
    EXPECT_TRUE(back.equal(q, 1e-5f)) << i;
    // The conversion may return -q, so only the magnitudes of w are compared.
    EXPECT_NEAR(std::fabs(back.w), std::fabs(q.w), 1e-4f);
  }
}

TEST(QuatTest, SetMatrixRemovesUniformScaleWhenAsked) {
  const Quat4f q(Vec3<float>(0.0f, 1.0f, 0.0f), 0.8f);
  Matrix4f m;
  m.setIdentity();
  m.setRotation(q);
  m.scale(3.0f);
  // The second argument asks for the scale to be taken out; a factor of 3 would otherwise enter
  // the trace and the components.
  expectQuatNear(Quat4f(m, true), q, 1e-5f);
  Matrix4f halfTurn;
  halfTurn.setIdentity();
  halfTurn.setRotation(Vec3<float>(1.0f, 0.0f, 0.0f), kPi);
  halfTurn.scale(2.0f);
  // At a half turn w is close to 0 and the sign of the whole quaternion is open, hence equal and
  // not the component check.
  EXPECT_TRUE(Quat4f(halfTurn, true).equal(Quat4f(Vec3<float>(1.0f, 0.0f, 0.0f), kPi), 1e-5f));
}

TEST(QuatTest, ProductsComposeRotations) {
  const Quat4f a(Vec3<float>(0.0f, 0.0f, 1.0f), 0.5f);
  const Quat4f b(Vec3<float>(1.0f, 0.0f, 0.0f), 1.1f);
  Quat4f ab;
  ab.mult(a, b);
  // The Hamilton product a x b turns by b first: its row-vector matrix is matrix(b) x matrix(a).
  Matrix3f expected;
  expected.mult(Matrix3f(b), Matrix3f(a));
  const Matrix3f actual(ab);
  for (unsigned int i = 0; i < 3; ++i) {
    for (unsigned int j = 0; j < 3; ++j) EXPECT_NEAR(actual[i][j], expected[i][j], 1e-6f);
  }
  Quat4f c = a;
  // addRotation multiplies the new rotation on the right, giving a x b.
  c.addRotation(Vec3<float>(1.0f, 0.0f, 0.0f), 1.1f);
  expectQuatNear(c, ab, 1e-6f);
  Quat4f d = b;
  // imult puts its argument on the left: starting from b, the result is again a x b.
  d.imult(a);
  expectQuatNear(d, ab, 1e-6f);

  Quat4f unit = a;
  unit *= a.invert();
  EXPECT_NEAR(unit.w, 1.0f, 1e-6f);
  EXPECT_NEAR(unit.z, 0.0f, 1e-6f);
}

TEST(QuatTest, AxisAngleDirectionAndEquality) {
  const Quat4f q(Vec3<float>(0.0f, 0.0f, 1.0f), kPi / 2);
  EXPECT_NEAR(q.angle(), kPi / 2, 1e-6f);
  EXPECT_NEAR(q.axis().z, 1.0f, 1e-6f);
  const Matrix3f m(q);
  // The quaternion's axis getters must agree with the rows of its matrix. A quarter turn about z
  // carries up from +y to -x.
  EXPECT_NEAR(q.direction().z, m.direction().z, 1e-6f);
  EXPECT_NEAR(q.up().x, m.up().x, 1e-6f);
  EXPECT_NEAR(q.up().x, -1.0f, 1e-6f);

  const Quat4f negated(-q.x, -q.y, -q.z, -q.w);
  EXPECT_TRUE(q.equal(negated, 1e-5f));
  EXPECT_FALSE(q.equal(Quat4f(Vec3<float>(0.0f, 0.0f, 1.0f), kPi / 2 + 0.1f), 1e-3f));

  Quat4f identity(0.0f, 5.0f, 0.0f, 1.0f);  // y and z are not looked at
  EXPECT_TRUE(identity.isIdentity());
  identity.setIdentity();
  // The identity has no axis of its own, and a zero vector is returned for it.
  EXPECT_EQ(identity.axis().modulusSquared(), 0.0f);
  // A quaternion built from one vector takes its direction as the axis and its length as the angle
  // in radians; 0.0005 is small enough to count as the identity.
  EXPECT_TRUE(Quat4f(Vec3<float>(0.0005f, 0.0f, 0.0f)).isIdentity());
  const Quat4f fromVector(Vec3<float>(0.0f, 0.0f, kPi / 2));
  expectQuatNear(fromVector, q, 1e-6f);

  // The first vector is the direction, the second the up vector.
  Quat4f look(Vec3<float>(1.0f, 0.0f, 0.0f), Vec3<float>(0.0f, 1.0f, 0.0f));
  EXPECT_NEAR(look.direction().x, 1.0f, 1e-6f);
  EXPECT_NEAR(look.up().y, 1.0f, 1e-6f);
}

TEST(QuatTest, Interpolation) {
  const Quat4f a(Vec3<float>(0.0f, 0.0f, 1.0f), 0.0f);
  const Quat4f b(Vec3<float>(0.0f, 0.0f, 1.0f), kPi / 2);
  const Quat4f halfway = Maths::sInterpolate(0.5f, a, b);
  expectQuatNear(halfway, Quat4f(Vec3<float>(0.0f, 0.0f, 1.0f), kPi / 4), 1e-6f);

  // Weights this close to an end return that end exactly. A true interpolation would give z of
  // about 0.0004 here, which EXPECT_EQ would reject.
  const Quat4f nearStart = Maths::sInterpolate(0.0005f, a, b);
  EXPECT_EQ(nearStart.w, a.w);
  EXPECT_EQ(nearStart.z, a.z);
  const Quat4f nearEnd = Maths::sInterpolate(0.9995f, a, b);
  EXPECT_EQ(nearEnd.z, b.z);
  const Quat4f opposite(-b.x, -b.y, -b.z, -b.w);
  // Both arguments are the same rotation with opposite signs, so there is no arc to follow and the
  // first comes back unchanged.
  const Quat4f same = Maths::sInterpolate(0.5f, b, opposite);
  EXPECT_EQ(same.z, b.z);
  EXPECT_EQ(same.w, b.w);
  // The shorter way: b and -b give the same rotation halfway.
  expectQuatNear(Maths::sInterpolate(0.5f, a, Quat4f(-b.x, -b.y, -b.z, -b.w)), halfway, 1e-6f);

  // The linear form also flips the second quaternion to the shorter way, which is why b's own
  // components are expected. Its result is not normalised: w is about 0.854 and z about 0.354, a
  // length near 0.92.
  const Quat4f linear = Maths::interpolate(0.5f, a, opposite);
  EXPECT_NEAR(linear.w, 0.5f * (a.w + b.w), 1e-6f);
  EXPECT_NEAR(linear.z, 0.5f * b.z, 1e-6f);
}

}  // namespace
