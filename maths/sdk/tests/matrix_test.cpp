/*
 * Checks the matrix classes by hand-worked values and by comparison with PlainMaths, which
 * computes from the elements alone. Matrix4f and Affine4f carry flags saying what they contain:
 * 0x01 translation, 0x02 rotation, 0x04 uniform scale, 0x08 unequal scale, 0x10 skew and, for
 * Matrix4f, 0x20 general. Products and inverses take shortcuts by these flags, so a missing bit
 * gives a wrong result while a spare one only costs time. The tests therefore check flags along
 * with elements, and the two ShortcutsAgreeWithPlainComputation tests run through pairs of kinds.
 * Vectors are rows, so in a product the left operand applies first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "jmaths/affine4f.h"
#include "jmaths/matrix3f.h"
#include "jmaths/matrix4f.h"
#include "jmaths/quat4f.h"
#include "plain_matrix.h"

namespace {

using Maths::Affine4f;
using Maths::Matrix3f;
using Maths::Matrix4f;
using Maths::Quat4f;
using Maths::Vec3;
using PlainMaths::Kind;

// As a float this is not exactly pi, so the cosine of kPi / 2 comes out near 4e-8 in size instead
// of 0; quarter turns are compared with a tolerance for that reason.
constexpr float kPi = 3.14159265f;

// The determinant is simply x * y * z, so a test can pick its size, or make the matrix singular
// with a single zero.
Matrix3f diagonal(float x, float y, float z) {
  Matrix3f m;
  m.setIdentity();
  m[0][0] = x, m[1][1] = y, m[2][2] = z;
  return m;
}

Matrix4f translation(float x, float y, float z) {
  Matrix4f m;
  m.setIdentity();
  m.position(Vec3<float>(x, y, z));
  return m;
}

Matrix4f rotationZ(float angle) {
  Matrix4f m;
  m.setIdentity();
  m.setRotation(Vec3<float>(0.0f, 0.0f, 1.0f), angle);
  return m;
}

// The tolerance is absolute and applies to each component by itself. A tolerance of 0 asks for
// equal values, used where a component should be copied and not computed.
void expectVecNear(const Vec3<float>& actual, const Vec3<float>& expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- Matrix3f ------------------------------------------------------------------------------------------

TEST(Matrix3fTest, InvertsScalesOfAnySize) {
  // Determinants far above 10000 and far below 1 invert like any other.
  for (float s : {10.0f, 100.0f, 5000.0f, 1.0e-3f, 2.0e5f}) {
    Matrix3f inverse;
    // The determinant is s cubed, from 1e-9 for 0.001 up to 8e15 for 200000, so its size alone
    // says nothing about whether the matrix can be inverted.
    ASSERT_TRUE(inverse.invert(diagonal(s, s, s))) << s;
    for (unsigned int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(inverse[i][i], 1.0f / s) << s;
    EXPECT_EQ(inverse[0][1], 0.0f);
  }
  Matrix3f flat;
  // The determinant is a modest 1000, but the elements differ by a factor of a million; the small
  // one must not be taken for zero.
  ASSERT_TRUE(flat.invert(diagonal(1000.0f, 1000.0f, 0.001f)));
  EXPECT_FLOAT_EQ(flat[2][2], 1000.0f);
}

TEST(Matrix3fTest, SingularMatrixLeavesTargetUnchanged) {
  Matrix3f rankTwo;
  rankTwo[0] = Vec3<float>(1.0f, 2.0f, 3.0f);
  rankTwo[1] = Vec3<float>(2.0f, 4.0f, 6.0f);
  rankTwo[2] = Vec3<float>(0.0f, 1.0f, 5.0f);
  Matrix3f nearlyParallel = rankTwo;
  // The second row is now almost twice the first, and the determinant about -1e-5. That is far
  // larger than the 1e-9 of the 0.001 scale, which does invert, so no fixed limit on the
  // determinant can tell the two apart. Against the product of the row lengths, about 143, it is
  // only some 7e-8, whereas for the scale that ratio is 1.
  nearlyParallel[1] = Vec3<float>(2.0f, 4.0f, 6.00001f);
  const Matrix3f before = diagonal(7.0f, 8.0f, 9.0f);
  for (const Matrix3f& singular : {rankTwo, nearlyParallel, diagonal(3.0f, 0.0f, 1.0f)}) {
    Matrix3f target = before;
    EXPECT_FALSE(target.invert(singular));
    EXPECT_TRUE(target == before);
  }
  Matrix3f identity;
  identity.setIdentity();
  // The form that returns its result has no target to leave alone, so for a singular matrix it
  // gives the identity instead.
  EXPECT_TRUE(rankTwo.invert() == identity);
}

TEST(Matrix3fTest, EqualityComparesValues) {
  const Matrix3f a = diagonal(1.0f, 2.0f, 3.0f);
  const Matrix3f b = diagonal(1.0f, 2.0f, 3.0f);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == diagonal(1.0f, 2.0f, 3.5f));
}

TEST(Matrix3fTest, RotationsProductsAndTranspose) {
  Matrix3f r;
  r.setRotation(Vec3<float>(0.0f, 0.0f, 1.0f), 0.3f);
  // The side axis is row 0, the image of x. A positive angle about z turns x towards y, which
  // gives the plus sign on the sine.
  expectVecNear(r.side(), Vec3<float>(std::cos(0.3f), std::sin(0.3f), 0.0f), 1e-6f);

  Matrix3f product;
  // For a pure rotation the transpose is the inverse, so the product must be the identity.
  product.mult(r, r.transpose());
  Matrix3f identity;
  identity.setIdentity();
  for (unsigned int i = 0; i < 3; ++i) expectVecNear(product[i], identity[i], 1e-6f);

  // a x b applies a first: scaling x then turning a quarter about z maps x to 2y.
  Matrix3f quarter;
  quarter.setRotation(Vec3<float>(0.0f, 0.0f, 1.0f), kPi / 2);
  Matrix3f scaleThenTurn = diagonal(2.0f, 1.0f, 1.0f);
  scaleThenTurn *= quarter;
  expectVecNear(Vec3<float>(1.0f, 0.0f, 0.0f) * scaleThenTurn, Vec3<float>(0.0f, 2.0f, 0.0f), 1e-6f);
  Matrix3f turnThenScale = diagonal(2.0f, 1.0f, 1.0f);
  // imult puts its argument on the left, so the turn comes first: x becomes y, and the scale of 2
  // along x no longer touches it.
  turnThenScale.imult(quarter);
  expectVecNear(Vec3<float>(1.0f, 0.0f, 0.0f) * turnThenScale, Vec3<float>(0.0f, 1.0f, 0.0f), 1e-6f);

  Matrix3f look;
  // The arguments are a direction and an up hint, neither of unit length nor at right angles. The
  // direction is kept and normalised; the hint loses its part along it, (0, 2, 1) becoming (0, 2,
  // 0) and then (0, 1, 0); the side is up cross direction.
  look.setRotation(Vec3<float>(0.0f, 0.0f, 5.0f), Vec3<float>(0.0f, 2.0f, 1.0f));
  expectVecNear(look.direction(), Vec3<float>(0.0f, 0.0f, 1.0f), 1e-6f);
  expectVecNear(look.up(), Vec3<float>(0.0f, 1.0f, 0.0f), 1e-6f);
  expectVecNear(look.side(), Vec3<float>(1.0f, 0.0f, 0.0f), 1e-6f);
}

// ---- Matrix4f ------------------------------------------------------------------------------------------

TEST(Matrix4fTest, TranslationAndRotationProducts) {
  const Matrix4f t = translation(1.0f, 2.0f, 3.0f);
  const Matrix4f r = rotationZ(0.7f);

  // The translation applies first and is turned by the rotation after it, so the position of the
  // product is (1, 2, 3) rotated. In r * t below it is added after the turn and stays exactly (1,
  // 2, 3).
  const Matrix4f tr = t * r;
  EXPECT_EQ(tr.getflags(), 0x03u);
  expectVecNear(tr.position(), Vec3<float>(1.0f, 2.0f, 3.0f).rotate(r), 1e-6f);
  expectVecNear(tr.side(), r.side(), 0.0f);

  const Matrix4f rt = r * t;
  EXPECT_EQ(rt.getflags(), 0x03u);
  expectVecNear(rt.position(), Vec3<float>(1.0f, 2.0f, 3.0f), 0.0f);
  expectVecNear(rt.up(), r.up(), 0.0f);

  Matrix4f identity;
  identity.setIdentity();
  // With no flags set on the identity, the other operand must come back exactly, without rounding.
  EXPECT_TRUE(identity * r == r);
  EXPECT_TRUE(r * identity == r);
}

TEST(Matrix4fTest, OrthonormalAndCofactorInversesAgree) {
  Matrix4f rigid = rotationZ(0.4f) * translation(4.0f, -2.0f, 1.0f);
  ASSERT_EQ(rigid.getflags(), 0x03u);
  const Matrix4f byTranspose = rigid.invert();
  // This adds the uniform scale bit without touching an element. It steers invert away from the
  // transpose shortcut to the path for scaled matrices, and as the actual scale is 1, both must
  // give the same inverse.
  rigid.setflags(0x07);
  const Matrix4f byCofactors = rigid.invert();
  EXPECT_EQ(byTranspose.getflags(), 0x03u);
  EXPECT_EQ(byCofactors.getflags(), 0x07u);
  EXPECT_TRUE(PlainMaths::near(PlainMaths::fromMatrix(byTranspose), PlainMaths::fromMatrix(byCofactors), 1e-6));
}

TEST(Matrix4fTest, AffineInverseOfLargeScale) {
  // A determinant above 1e10 is no reason to give up.
  Matrix4f big;
  big.setIdentity();
  big.scale(5000.0f);
  big.position(Vec3<float>(10.0f, 20.0f, 30.0f));
  const Matrix4f inverse = big.invert();
  EXPECT_FLOAT_EQ(inverse[0][0], 1.0f / 5000.0f);
  // The inverse position is the negated position divided by the scale: -10 / 5000 = -0.002. The
  // tolerance is tight because the values themselves are so small.
  expectVecNear(inverse.position(), Vec3<float>(-0.002f, -0.004f, -0.006f), 1e-8f);
}

TEST(Matrix4fTest, SingularAffineInverseLeavesTargetUnchanged) {
  Matrix4f flat;
  flat.setIdentity();
  // A zero y scale makes the determinant 0. The inverse has to notice this before it writes, as
  // both elements and flags of the target are compared afterwards.
  flat.scale(Vec3<float>(1.0f, 0.0f, 2.0f));
  Matrix4f target = translation(5.0f, 6.0f, 7.0f);
  const Matrix4f before = target;
  target.invertAffine(flat);
  EXPECT_TRUE(target == before);
  EXPECT_EQ(target.getflags(), before.getflags());
}

TEST(Matrix4fTest, GeneralInverseWithZeroPivotLogsAndLeavesTarget) {
  struct Case {
    unsigned int zeroColumn;
    const char* line;
  };
  const Case cases[] = {{0, "error|maths|Can't invert matrix: in[0][0] == 0.000000 (== 0)\n"},
                        {2, "error|maths|Can't invert matrix: in[2][2] == 0.000000 (== 0)\n"},
                        {3, "error|maths|Can't invert matrix: in[3][3] == 0.000000 (== 0)\n"}};
  for (const Case& c : cases) {
    Matrix4f singular;
    singular.setIdentity();
    singular.setflags(Maths::kGeneral);
    // Zeroing one column of an identity leaves the pivots before it at 1, so elimination first
    // meets a zero in exactly that column, and the message must name it.
    for (unsigned int i = 0; i < 4; ++i) singular[i][c.zeroColumn] = 0.0f;
    Matrix4f target = translation(1.0f, 2.0f, 3.0f);
    const Matrix4f before = target;
    // The capture has to start just before the call and is ended by GetCapturedStderr, so the
    // compared text is what this one inversion printed, including the newline.
    testing::internal::CaptureStderr();
    target.invertGeneral(singular);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_TRUE(target == before);
    EXPECT_EQ(target.getflags(), before.getflags());
  }
}

TEST(Matrix4fTest, BuildFlagsSnapsNearIdentity) {
  Matrix4f nearly;
  nearly.setIdentity();
  nearly[1][2] = 0.0001f;
  nearly.setflags(0x20);
  // The largest deviation, 0.0001, is within the tolerance of 0.001, so the elements become the
  // exact identity and the flags drop from general to none. Clearing the flags alone would leave a
  // matrix whose elements contradict them.
  nearly.buildFlags(0.001f);
  EXPECT_EQ(nearly.getflags(), 0u);
  EXPECT_EQ(nearly[1][2], 0.0f);

  Matrix4f off;
  off.setIdentity();
  off[1][2] = 0.01f;
  off.setflags(0x02);
  // Here the deviation of 0.01 exceeds the tolerance, and both elements and flags stay as they
  // were.
  off.buildFlags(0.001f);
  EXPECT_EQ(off.getflags(), 0x02u);
  EXPECT_EQ(off[1][2], 0.01f);
}

TEST(Matrix4fTest, FlagRulesOfTheSetters) {
  Matrix4f m;
  m.setIdentity();
  // The three factors are close enough to count as equal, so the flag says uniform and the first
  // factor is used for all: m[1][1] is exactly 2, not 2.0004.
  m.scale(Vec3<float>(2.0f, 2.0004f, 1.9996f));
  EXPECT_EQ(m.getflags(), 0x04u);
  EXPECT_EQ(m[1][1], 2.0f);
  // Scales multiply, giving 2 * 3 = 6 for z. The unequal bit replaces the uniform one here,
  // whereas Affine4f::addScaling keeps both.
  m.scale(Vec3<float>(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(m.getflags(), 0x08u);
  EXPECT_EQ(m[2][2], 6.0f);
  // setRotation overwrites the scale together with its flag, so only 0x02 remains and m[0][0] is
  // the plain cosine.
  m.setRotation(Vec3<float>(0.0f, 0.0f, 3.0f), 0.5f);
  EXPECT_EQ(m.getflags(), 0x02u);
  EXPECT_NEAR(m[0][0], std::cos(0.5f), 1e-6f);  // the axis was normalised
  m.position(Vec3<float>(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(m.getflags(), 0x03u);
  m.scale(3.0f);
  EXPECT_EQ(m.getflags(), 0x07u);
  EXPECT_TRUE(m.isScaled() && m.isRotated() && m.isTranslated());
  // This resets the scaled element as well, from 3 * cos(0.5), about 2.63, to 1, but leaves the
  // scale bit set. The flags may thus claim more than the elements hold.
  m.clearRotation();
  m.clearPosition();
  EXPECT_EQ(m.getflags(), 0x04u);
  EXPECT_EQ(m[0][0], 1.0f);
  // Transposing moves the position row into the last column, so the other bits no longer describe
  // the matrix and it is marked general. clearW then removes that bit again.
  m.transpose(m);
  EXPECT_EQ(m.getflags(), 0x20u);
  m.clearW();
  EXPECT_EQ(m.getflags(), 0x00u);
}

TEST(Matrix4fTest, AddSubtractAndNorm) {
  const Matrix4f a = translation(1.0f, 2.0f, 3.0f);
  const Matrix4f b = rotationZ(kPi / 2);
  const Matrix4f sum = a + b;
  EXPECT_EQ(sum.getflags(), 0x03u);
  EXPECT_EQ(sum[3][0], 1.0f);
  EXPECT_EQ(sum[2][2], 2.0f);
  EXPECT_EQ(sum[3][3], 1.0f);  // the last column is not summed
  const Matrix4f difference = a - a;
  EXPECT_EQ(difference.frobeniusNormSquared(), 0.0f);
  // Three ones on the diagonal plus 1 + 4 + 9 from the position make 17. The 1 at [3][3] is not
  // counted.
  EXPECT_EQ(a.frobeniusNormSquared(), 3.0f + 14.0f);
}

TEST(Matrix4fTest, InverseProductOfGeneralMatrixKeepsItsLastColumn) {
  PlainMaths::RandomTransforms random(7);
  const Matrix4f projection = random.matrix(Kind::General);
  const Matrix4f camera = random.matrix(Kind::RigidMotion);
  Matrix4f result;
  // This computes projection times the inverse of camera. The camera is a rigid motion and could
  // take the short inverse, but the projection's last column must still go through the full
  // product.
  result.inverseProduct(projection, camera);
  const auto expected = PlainMaths::multiply(PlainMaths::fromMatrix(projection),
                                             PlainMaths::inverse(PlainMaths::fromMatrix(camera)));
  EXPECT_TRUE(PlainMaths::near(PlainMaths::fromMatrix(result), expected, 1e-5));
}

// Every pair of kinds: the product, inverse and inverse product through the flag shortcuts agree with the
// plain computation.
TEST(Matrix4fTest, ShortcutsAgreeWithPlainComputation) {
  for (unsigned int seed : {1u, 2u, 3u}) {
    // A fixed seed makes the sequence repeatable, so a failure can be reproduced from the seed and
    // the kinds named in the trace.
    PlainMaths::RandomTransforms random(seed);
    for (Kind kindA : PlainMaths::kAllKinds) {
      for (Kind kindB : PlainMaths::kAllKinds) {
        const Matrix4f a = random.matrix(kindA);
        const Matrix4f b = random.matrix(kindB);
        const auto plainA = PlainMaths::fromMatrix(a);
        const auto plainB = PlainMaths::fromMatrix(b);
        SCOPED_TRACE(std::string(PlainMaths::kindName(kindA)) + " x " + PlainMaths::kindName(kindB) +
                     ", seed " + std::to_string(seed));

        Matrix4f product;
        product.product(a, b);
        // The flags are the union of both operands' flags, even if the contents happen to cancel
        // out.
        EXPECT_EQ(product.getflags(), a.getflags() | b.getflags());
        EXPECT_TRUE(PlainMaths::near(PlainMaths::fromMatrix(product), PlainMaths::multiply(plainA, plainB), 1e-5));

        Matrix4f inPlace = a;
        // Exact equality with the separate product also shows that writing into the left operand
        // does not disturb elements still to be read.
        inPlace *= b;
        EXPECT_TRUE(inPlace == product);

        Matrix4f quotient;
        // Rounding from the inverse and from the product adds up here, hence a tolerance ten times
        // that of the plain product.
        quotient.inverseProduct(a, b);
        EXPECT_TRUE(PlainMaths::near(PlainMaths::fromMatrix(quotient),
                                     PlainMaths::multiply(plainA, PlainMaths::inverse(plainB)), 1e-4));
      }
      const Matrix4f m = random.matrix(kindA);
      SCOPED_TRACE(PlainMaths::kindName(kindA));
      const auto plainInverse = PlainMaths::inverse(PlainMaths::fromMatrix(m));
      EXPECT_TRUE(PlainMaths::near(PlainMaths::fromMatrix(m.invert()), plainInverse, 1e-5));
      Matrix4f general;
      // Elimination goes by the elements and needs no flags, so it must agree with the plain
      // inverse for each kind, not just the general one.
      general.invertGeneral(m);
      EXPECT_TRUE(PlainMaths::near(PlainMaths::fromMatrix(general), plainInverse, 1e-5));

      // Point transforms and their inverses by the same flags (a projective matrix has no point inverse).
      if (kindA == Kind::General) continue;
      const Vec3<float> p = random.vector(5.0f);
      expectVecNear(p.transform(m).inverseTransform(m), p, 2e-3f);
      expectVecNear(p.rotate(m).inverseRotate(m), p, 2e-3f);
    }
  }
}

// ---- Affine4f ------------------------------------------------------------------------------------------

TEST(Affine4fTest, BuildFlagsDescribesTheContents) {
  struct Case {
    const char* name;
    Matrix3f matrix;
    Vec3<float> translation;
    uint32_t flags;
  };
  Matrix3f quarter;
  quarter.setRotation(Vec3<float>(0.0f, 0.0f, 1.0f), kPi / 2);
  Matrix3f skew = diagonal(1.0f, 1.0f, 1.0f);
  // This row has unit length, as 0.36 + 0.64 = 1, but its dot product with row 0 is 0.6. The skew
  // case must therefore report no scale, only rotation and skew, 0x12.
  skew[1] = Vec3<float>(0.6f, 0.8f, 0.0f);
  Matrix3f scaledTurn = quarter;
  scaledTurn[0] *= 2.0f, scaledTurn[1] *= 2.0f, scaledTurn[2] *= 2.0f;
  const Vec3<float> none(0.0f, 0.0f, 0.0f);
  // Flags must follow from the contents alone. The rotation bit means anything beyond a positive
  // diagonal, so a mirror gets it too, and a scale by -2 counts as uniform scale plus rotation,
  // 0x06. Differences of a millionth are ignored.
  const Case cases[] = {
      {"identity", diagonal(1.0f, 1.0f, 1.0f), none, 0x00},
      {"tiny offsets", diagonal(1.000001f, 1.0f, 1.0f), Vec3<float>(0.000001f, 0.0f, 0.0f), 0x00},
      {"translation", diagonal(1.0f, 1.0f, 1.0f), Vec3<float>(0.0f, 0.5f, 0.0f), 0x01},
      {"uniform scale", diagonal(2.0f, 2.0f, 2.0f), none, 0x04},
      {"quarter turn", quarter, none, 0x02},
      {"scaled turn", scaledTurn, Vec3<float>(1.0f, 0.0f, 0.0f), 0x07},
      {"non-uniform scale", diagonal(1.0f, 2.0f, 3.0f), none, 0x08},
      {"skew", skew, none, 0x12},
      // No off-diagonal element, but not the identity either.
      {"half turn", diagonal(-1.0f, -1.0f, 1.0f), Vec3<float>(3.0f, 0.0f, 0.0f), 0x03},
      {"mirror", diagonal(1.0f, 1.0f, -1.0f), none, 0x02},
      {"negative scale", diagonal(-2.0f, -2.0f, -2.0f), none, 0x06},
  };
  for (const Case& c : cases) {
    Affine4f a;
    a.matrix3() = c.matrix;
    a.tvec3() = c.translation;
    a.buildFlags();
    EXPECT_EQ(a.getflags(), c.flags) << c.name;
  }
}

TEST(Affine4fTest, HalfTurnIsNotDroppedByProducts) {
  Affine4f halfTurn;
  halfTurn.setIdentity();
  halfTurn.matrix3() = diagonal(-1.0f, -1.0f, 1.0f);
  halfTurn.tvec3() = Vec3<float>(1.0f, 0.0f, 0.0f);
  halfTurn.buildFlags();
  Affine4f shift;
  shift.setIdentity();
  shift.setTranslation(Vec3<float>(0.0f, 2.0f, 0.0f));

  Affine4f product;
  // The half turn takes (1, 1, 1) to (-1, -1, 1) and its translation to (0, -1, 1); the shift then
  // gives (0, 1, 1). If the rotation bit were missing, the product would be a mere translation and
  // give (2, 3, 1).
  product.mult(halfTurn, shift);
  Vec3<float> p(1.0f, 1.0f, 1.0f);
  product.transform(p);
  expectVecNear(p, Vec3<float>(0.0f, 1.0f, 1.0f), 1e-6f);

  Matrix4f m(halfTurn);
  const Matrix4f mp = m * Matrix4f(shift);
  expectVecNear(Vec3<float>(1.0f, 1.0f, 1.0f).transform(mp), Vec3<float>(0.0f, 1.0f, 1.0f), 1e-6f);
  // The inverse transform chooses its path by the flags as well, so the rotation must have
  // survived both the conversion to Matrix4f and the product.
  expectVecNear(Vec3<float>(0.0f, 1.0f, 1.0f).inverseTransform(mp), Vec3<float>(1.0f, 1.0f, 1.0f), 1e-6f);
}

TEST(Affine4fTest, ShortcutsAgreeWithPlainComputation) {
  for (unsigned int seed : {11u, 12u, 13u}) {
    PlainMaths::RandomTransforms random(seed);
    for (Kind kindA : PlainMaths::kAllKinds) {
      // General matrices are left out because an affine transform has no last column to hold them.
      if (kindA == Kind::General) continue;
      for (Kind kindB : PlainMaths::kAllKinds) {
        if (kindB == Kind::General) continue;
        const Affine4f a = random.affine(kindA);
        const Affine4f b = random.affine(kindB);
        SCOPED_TRACE(std::string(PlainMaths::kindName(kindA)) + " x " + PlainMaths::kindName(kindB));
        Affine4f product;
        product.mult(a, b);
        EXPECT_EQ(product.getflags(), a.getflags() | b.getflags());
        EXPECT_TRUE(PlainMaths::near(PlainMaths::fromAffine(product),
                                     PlainMaths::multiply(PlainMaths::fromAffine(a), PlainMaths::fromAffine(b)),
                                     1e-5));
        Affine4f left = b;
        // imult puts a on the left, so starting from b this is the same a x b as above.
        left.imult(a);
        EXPECT_TRUE(PlainMaths::near(PlainMaths::fromAffine(left), PlainMaths::fromAffine(product), 1e-6));
      }
      const Affine4f a = random.affine(kindA);
      SCOPED_TRACE(PlainMaths::kindName(kindA));
      const auto plainInverse = PlainMaths::inverse(PlainMaths::fromAffine(a));
      Affine4f inverse;
      inverse.invert(a);
      EXPECT_TRUE(PlainMaths::near(PlainMaths::fromAffine(inverse), plainInverse, 1e-5));
      Affine4f inPlace = a;
      inPlace.invert();
      EXPECT_TRUE(PlainMaths::near(PlainMaths::fromAffine(inPlace), plainInverse, 1e-5));
    }
  }
}

TEST(Affine4fTest, RotationsTranslationsAndScaling) {
  Affine4f a;
  a.setIdentity();
  a.setTranslation(Vec3<float>(1.0f, 0.0f, 0.0f));
  // The axis need not have unit length, and the translation set before is kept. The point (1, 0,
  // 0) turns to (0, 1, 0) and is then shifted to (1, 1, 0).
  a.setRotation(Vec3<float>(0.0f, 0.0f, 2.0f), kPi / 2);
  EXPECT_EQ(a.getflags(), 0x03u);
  Vec3<float> p(1.0f, 0.0f, 0.0f);
  a.transform(p);
  expectVecNear(p, Vec3<float>(1.0f, 1.0f, 0.0f), 1e-6f);
  Vec3<float> d;
  // rotateTo leaves out the translation: y turns to -x with nothing added.
  a.rotateTo(d, Vec3<float>(0.0f, 1.0f, 0.0f));
  expectVecNear(d, Vec3<float>(-1.0f, 0.0f, 0.0f), 1e-6f);

  // Unlike setRotation, this form also clears the translation and its flag.
  a.setRotationT(Quat4f(Vec3<float>(1.0f, 0.0f, 0.0f), 0.5f));
  EXPECT_EQ(a.getflags(), 0x02u);
  expectVecNear(a.tvec3(), Vec3<float>(0.0f, 0.0f, 0.0f), 0.0f);
  // The given translation comes out scaled too, (1, 2, 3) becoming (2, 4, 6).
  a.scaleTranslate(2.0f, Vec3<float>(1.0f, 2.0f, 3.0f));
  expectVecNear(a.tvec3(), Vec3<float>(2.0f, 4.0f, 6.0f), 0.0f);
  a.addScaling(Vec3<float>(2.0f, 2.0f, 2.0f));
  EXPECT_EQ(a.getflags(), 0x07u);
  // An unequal scale adds 0x08 and keeps the uniform bit already there, so all four low bits are
  // set.
  a.addScaling(Vec3<float>(1.0f, 2.0f, 1.0f));
  EXPECT_EQ(a.getflags(), 0x0Fu);

  Matrix4f m;
  a.getMatrix4f(m);
  EXPECT_EQ(m.getflags(), 0x0Fu);
  EXPECT_EQ(m[3][3], 1.0f);
  EXPECT_EQ(m[0][3], 0.0f);
  // The general bit is set by hand to show that conversion to an affine transform drops it and
  // keeps the rest.
  m.setflags(m.getflags() | Maths::kGeneral);
  EXPECT_EQ(Affine4f(m).getflags(), 0x0Fu);
}

TEST(Affine4fTest, AddRotationTurnsAboutThePivotAndMarksTheRotation) {
  Affine4f a;
  a.setIdentity();
  const Vec3<float> pivot(1.0f, 1.0f, 0.0f);
  // Turning about a pivot equals a rotation plus a translation of the pivot minus its turned
  // image: (1, 1, 0) - (-1, 1, 0) = (2, 0, 0). Both bits are therefore needed, although the
  // transform started as the identity.
  a.addRotation(Vec3<float>(0.0f, 0.0f, 5.0f), kPi / 2, pivot);
  EXPECT_EQ(a.getflags(), 0x03u);
  Vec3<float> p = pivot;
  a.transform(p);
  expectVecNear(p, pivot, 1e-6f);
  Vec3<float> q(2.0f, 1.0f, 0.0f);
  a.transform(q);
  expectVecNear(q, Vec3<float>(1.0f, 2.0f, 0.0f), 1e-6f);

  // A following product must not take the identity shortcut.
  Affine4f shift;
  shift.setIdentity();
  shift.setTranslation(Vec3<float>(0.0f, 0.0f, 1.0f));
  Affine4f moved;
  // If addRotation left the flags at identity, this product would copy the shift alone and r would
  // end at (2, 1, 1) rather than (1, 2, 1).
  moved.mult(a, shift);
  Vec3<float> r(2.0f, 1.0f, 0.0f);
  moved.transform(r);
  expectVecNear(r, Vec3<float>(1.0f, 2.0f, 1.0f), 1e-6f);

  Affine4f byQuaternion;
  byQuaternion.setIdentity();
  byQuaternion.addRotation(Quat4f(Vec3<float>(0.0f, 0.0f, 1.0f), kPi / 2), pivot);
  EXPECT_TRUE(PlainMaths::near(PlainMaths::fromAffine(byQuaternion), PlainMaths::fromAffine(a), 1e-6));
}

TEST(Affine4fTest, MakeRayToZAxis) {
  const Vec3<float> origin(1.0f, -2.0f, 3.0f);
  // All have unit length. Several have one or two zero components, where building axes at right
  // angles from the direction could end in a division by zero.
  Vec3<float> directions[] = {{0.0f, 0.6f, 0.8f}, {0.6f, 0.0f, 0.8f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                              {0.48f, 0.6f, 0.64f}};
  for (const Vec3<float>& direction : directions) {
    Affine4f a;
    a.makeRayToZAxis(origin, direction);
    EXPECT_EQ(a.getflags(), 0x03u);
    Vec3<float> o = origin;
    a.transform(o);
    expectVecNear(o, Vec3<float>(0.0f, 0.0f, 0.0f), 5e-3f);
    // A point 2 along the ray has to land at z = 2, which also shows that the transform keeps
    // lengths and does not flip the direction.
    Vec3<float> ahead = origin + direction * 2.0f;
    a.transform(ahead);
    expectVecNear(ahead, Vec3<float>(0.0f, 0.0f, 2.0f), 5e-3f);
  }
}

TEST(Affine4fTest, AxesOfScaledTransforms) {
  Affine4f a;
  a.setIdentity();
  a.setRotation(Vec3<float>(1.0f, 0.0f, 0.0f), 0.3f);
  a.addScaling(Vec3<float>(2.0f, 3.0f, 4.0f));
  Vec3<float> x, y, z;
  // The axes are read before zyNormalize, while the transform still carries its unequal scale, so
  // unit length here is the work of getYZAxes itself.
  a.getYZAxes(x, y, z);
  EXPECT_NEAR(y.modulus(), 1.0f, 1e-6f);
  expectVecNear(x, Vec3<float>(1.0f, 0.0f, 0.0f), 1e-6f);

  // This changes the transform in place: the scale goes from elements and flags, leaving unit axes
  // at right angles and the rotation bit alone.
  a.zyNormalize();
  EXPECT_EQ(a.getflags(), 0x02u);
  expectVecNear(a.side(), Vec3<float>(1.0f, 0.0f, 0.0f), 1e-6f);
  EXPECT_NEAR(a.up().modulus(), 1.0f, 1e-6f);
  EXPECT_NEAR(Maths::dot(a.up(), a.direction()), 0.0f, 1e-6f);
}

}  // namespace
