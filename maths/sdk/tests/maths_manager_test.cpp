/*
 * Runs one set of checks against both the portable and the SSE engine through their common
 * MathsManager interface, so that the two must agree on results and on edge cases. A manager holds
 * a working box, a current matrix and a pool of stored matrices, and each call acts on whatever
 * was last set, so the tests set that state first and then call and read back. Expected values are
 * worked out by hand, taken from the Maths types, or computed by PlainMaths. The last tests stand
 * apart from the shared set: the generic engine's inverse square root, and the process-wide
 * instance and its exchange.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "jmaths/maths_manager.h"
#include "jmaths/scalar.h"
#include "plain_matrix.h"

namespace {

using JFastMaths::GenericMathsManager;
using JFastMaths::IntelSSEMathsManager;
using JFastMaths::MathsManager;
using JFastMaths::MatrixHandle;
using Maths::Box3f;
using Maths::Matrix4f;
using Maths::Rayf;
using Maths::Vec3;
using Maths::Vec4;

constexpr float kPi = 3.14159265f;

// The rotation has to come first, since setRotation replaces the upper 3x3 part and would discard
// an earlier scale. The result mixes rotation, unequal scale and translation, so a transform that
// skips one of them gives a visibly different answer.
Matrix4f sampleMatrix() {
  Matrix4f m;
  m.setIdentity();
  m.setRotation(Vec3<float>(1.0f, 2.0f, 3.0f), 0.7f);
  m.scale(Vec3<float>(1.5f, 2.0f, 0.5f));
  m.position(Vec3<float>(3.0f, -1.0f, 2.0f));
  return m;
}

// A perspective view volume: z from 0 (near) to w, x and y within +-w.
Matrix4f perspective() {
  Matrix4f m;
  m.setIdentity();
  // Vectors are rows multiplied from the left, so these two rows give z' = z - 1 and w' = z: the
  // near plane lies at z = 1, and (0.5, 0, 3) becomes (0.5, 0, 2) with w = 3. The last column is
  // no longer 0, 0, 0, 1, hence the general flag set by hand below.
  m[2] = Vec4<float>(0.0f, 0.0f, 1.0f, 1.0f);
  m[3] = Vec4<float>(0.0f, 0.0f, -1.0f, 0.0f);
  m.setflags(Maths::kGeneral);
  return m;
}

template <class Manager>
class MathsManagerTest : public ::testing::Test {
protected:
  // googletest builds a new fixture for each test, so the pool starts empty and MatrixPoolHandles
  // can expect handle 0 first.
  Manager manager;
};

using Managers = ::testing::Types<GenericMathsManager, IntelSSEMathsManager>;
TYPED_TEST_SUITE(MathsManagerTest, Managers);

TYPED_TEST(MathsManagerTest, WorkingBox) {
  MathsManager& m = this->manager;
  Box3f box;
  // A default box has to count as empty: adding one point must give a box with both corners at
  // that point, not one stretched to the origin.
  m.setBox(box);
  m.addPoint(Vec3<float>(1.0f, 2.0f, 3.0f));
  m.getBox(box);
  EXPECT_TRUE(box == Box3f(1.0f, 2.0f, 3.0f, 1.0f, 2.0f, 3.0f));
  m.addBox(Box3f(-1.0f, 2.5f, 0.0f, 0.0f, 4.0f, 1.0f));
  m.getBox(box);
  EXPECT_TRUE(box == Box3f(-1.0f, 2.0f, 0.0f, 1.0f, 4.0f, 3.0f));

  // Containment includes the faces, so a box contains itself. The third box fails on x alone, 1.5
  // against a maximum of 1.
  EXPECT_TRUE(m.boxContains(box));
  EXPECT_TRUE(m.boxContains(Box3f(0.0f, 2.0f, 1.0f, 1.0f, 3.0f, 2.0f)));
  EXPECT_FALSE(m.boxContains(Box3f(0.0f, 2.0f, 1.0f, 1.5f, 3.0f, 2.0f)));
  EXPECT_TRUE(m.boxIntersects(Box3f(1.0f, 4.0f, 3.0f, 2.0f, 5.0f, 4.0f)));  // touching at a corner
  EXPECT_FALSE(m.boxIntersects(Box3f(1.0f, 4.1f, 3.0f, 2.0f, 5.0f, 4.0f)));

  const Rayf ray(Vec3<float>(-5.0f, 3.0f, 1.0f), Vec3<float>(1.0f, 0.0f, 0.0f));
  // near and far are both input and output: they carry the allowed range in and the clipped range
  // out. From x = -5 along +x the box spans x = -1 to 1, so the ray enters at 4 and leaves at 6.
  float near = 0.0f, far = 100.0f;
  ASSERT_TRUE(m.rayIntersectsBox(ray, near, far));
  EXPECT_EQ(near, 4.0f);
  EXPECT_EQ(far, 6.0f);
  // The range now ends at 3, before the entry at 4, so the ray misses, and a miss must leave far
  // as it was.
  near = 0.0f, far = 3.0f;
  EXPECT_FALSE(m.rayIntersectsBox(ray, near, far));
  EXPECT_EQ(far, 3.0f);
}

TYPED_TEST(MathsManagerTest, CurrentMatrixAndFlags) {
  MathsManager& m = this->manager;
  const Matrix4f sample = sampleMatrix();
  m.setMatrix(sample);
  Matrix4f out;
  m.getMatrix(out);
  EXPECT_TRUE(out == sample);
  EXPECT_EQ(out.getflags(), sample.getflags());

  alignas(16) float elements[16];
  for (int i = 0; i < 16; ++i) elements[i] = static_cast<float>(i);
  // Raw elements come without flags, so the manager has to assume a general matrix, 0x20. They are
  // read row by row: element [2][1] is number 4 * 2 + 1 = 9.
  m.setMatrixElements(elements);
  m.getMatrix(out);
  EXPECT_EQ(out.getflags(), 0x20u);
  EXPECT_EQ(out[2][1], 9.0f);

  m.setMatrix(sample);
  const Matrix4f general = perspective();
  // The current matrix is the left operand, so the sample applies first and the perspective
  // second. The flags of the two are combined.
  m.multMatrix(general);
  m.getMatrix(out);
  EXPECT_EQ(out.getflags(), sample.getflags() | 0x20u);
  EXPECT_TRUE(PlainMaths::near(PlainMaths::fromMatrix(out),
                               PlainMaths::multiply(PlainMaths::fromMatrix(sample), PlainMaths::fromMatrix(general)),
                               1e-6));
}

TYPED_TEST(MathsManagerTest, TransformsAgreeWithPlainMaths) {
  MathsManager& m = this->manager;
  const Matrix4f sample = sampleMatrix();
  m.setMatrix(sample);
  PlainMaths::RandomTransforms random(5);
  for (int i = 0; i < 50; ++i) {
    const Vec3<float> p = random.vector(10.0f);
    Vec3<float> out;
    m.transformPoint(p, out);
    EXPECT_TRUE(out.equals(p.transform(sample), 1e-5f));
    m.rotateVector(p, out);
    EXPECT_TRUE(out.equals(p.rotate(sample), 1e-5f));

    // A w other than 1 scales the translation's share of the result, which transformPoint above
    // cannot show.
    const Vec4<float> v(p.x, p.y, p.z, random.uniform(-2.0f, 2.0f));
    Vec4<float> out4;
    m.transformVec4(v, out4);
    EXPECT_TRUE(out4.equals(v.transform(sample), 1e-5f));
    // The aligned form gets both operands on 16-byte boundaries; aligned SSE loads and stores
    // fault on other addresses.
    alignas(16) Vec4<float> alignedIn = v;
    alignas(16) Vec4<float> alignedOut;
    m.transformVec4Aligned(alignedIn, alignedOut);
    EXPECT_TRUE(alignedOut.equals(v.transform(sample), 1e-5f));
  }
}

// The scaled forms write the three floats of their result and nothing beyond it.
TYPED_TEST(MathsManagerTest, ScaledTransformsWriteOnlyTheirResult) {
  MathsManager& m = this->manager;
  const Matrix4f sample = sampleMatrix();
  m.setMatrix(sample);
  // The result starts on a 16-byte boundary with a guard float right behind its three, so a
  // four-float store would overwrite the 42.
  struct alignas(16) Guarded {
    Vec3<float> result;
    float after;
  };
  const Vec3<float> p(1.0f, -2.0f, 0.5f);
  Guarded point{{0.0f, 0.0f, 0.0f}, 42.0f};
  m.transformPointScaled(p, 3.0f, point.result);
  EXPECT_EQ(point.after, 42.0f);
  EXPECT_TRUE(point.result.equals(p.transform(sample) * 3.0f, 1e-5f));
  Guarded direction{{0.0f, 0.0f, 0.0f}, 42.0f};
  m.rotateVectorScaled(p, -0.5f, direction.result);
  EXPECT_EQ(direction.after, 42.0f);
  EXPECT_TRUE(direction.result.equals(p.rotate(sample) * -0.5f, 1e-5f));

  // A vector at the very end of an allocation: a read or write beyond it would be caught.
  std::vector<Vec3<float>> last(1, p);
  // Source and destination are the same vector, so its components must all be read before the
  // first is written.
  m.transformPointScaled(last.back(), 2.0f, last.back());
  EXPECT_TRUE(last.back().equals(p.transform(sample) * 2.0f, 1e-5f));
}

TYPED_TEST(MathsManagerTest, TransformBoxMatchesTheBoxTransform) {
  MathsManager& m = this->manager;
  const Matrix4f sample = sampleMatrix();
  m.setMatrix(sample);
  const Box3f box(-1.0f, 0.0f, 2.0f, 3.0f, 1.5f, 4.0f);
  Box3f out;
  m.transformBox(box, out);
  EXPECT_TRUE(out.equal(box.transform(sample), 1e-5f));
}

TYPED_TEST(MathsManagerTest, ClassifyBoxAgainstTheViewVolume) {
  MathsManager& m = this->manager;
  m.setMatrix(perspective());
  const float rect[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
  struct Case {
    const char* name;
    Box3f box;
    int expected;
  };
  // The answers are 0 for outside, 1 for partly inside and 2 for fully inside. Since w equals z,
  // the x limit is 2 at z = 2 and 3 at z = 3: a box over x = 1.5 to 2.5 straddles it, while one
  // starting at 3.5 is beyond it even at its far side.
  const Case cases[] = {
      {"in front of the near plane", Box3f(-0.5f, -0.5f, 0.1f, 0.5f, 0.5f, 0.5f), 0},
      {"inside", Box3f(-0.5f, -0.5f, 2.0f, 0.5f, 0.5f, 3.0f), 2},
      {"straddling x maximum", Box3f(1.5f, -0.5f, 2.0f, 2.5f, 0.5f, 3.0f), 1},
      {"beyond x maximum", Box3f(3.5f, -0.5f, 2.0f, 4.5f, 0.5f, 3.0f), 0},
      {"beyond y minimum", Box3f(-0.5f, -9.0f, 2.0f, 0.5f, -4.0f, 3.0f), 0},
      {"straddling the near plane", Box3f(-0.1f, -0.1f, 0.5f, 0.1f, 0.1f, 3.0f), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(m.classifyBox(c.box, rect), c.expected) << c.name;
  // A narrower window.
  const float narrow[4] = {-0.1f, -0.1f, 0.1f, 0.1f};
  // The window limits are now only 0.2 to 0.3 over this depth, so all corners at 0.5 lie outside
  // although the box surrounds the window. The answer must still be 1, so finding no corner inside
  // is not enough to reject a box.
  EXPECT_EQ(m.classifyBox(Box3f(-0.5f, -0.5f, 2.0f, 0.5f, 0.5f, 3.0f), narrow), 1);
}

TYPED_TEST(MathsManagerTest, MatrixPoolHandles) {
  MathsManager& m = this->manager;
  EXPECT_EQ(m.allocMatrix(), 0);
  for (int i = 1; i < 256; ++i) ASSERT_EQ(m.allocMatrix(), i);
  EXPECT_EQ(m.allocMatrix(), 256);  // page 1, entry 0
  m.freeMatrix(5);
  // This is handle 256, on page 1. It is freed between 5 and 7, yet comes back after both, because
  // page 0 is used up first.
  m.freeMatrix(300 - 44);
  m.freeMatrix(7);
  EXPECT_EQ(m.allocMatrix(), 7);  // last freed first within a page
  EXPECT_EQ(m.allocMatrix(), 5);
  EXPECT_EQ(m.allocMatrix(), 256);
  EXPECT_EQ(m.allocMatrix(), 257);
  // Handle 300 was never given out, but its page exists since 256 was. Entries lie 16 floats apart
  // with no gap, so one aligned page start aligns the whole page.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(m.matrixAt(300)) % 16, 0u);
  EXPECT_EQ(m.matrixAt(3) + 16, m.matrixAt(4));
}

TYPED_TEST(MathsManagerTest, StoredMatrices) {
  MathsManager& m = this->manager;
  const MatrixHandle a = m.allocMatrix(), b = m.allocMatrix(), c = m.allocMatrix();
  const Matrix4f first = sampleMatrix();
  const Matrix4f second = perspective();
  m.setMatrix(first);
  m.storeMatrix(a);
  m.setMatrix(second);
  m.storeMatrix(b);
  EXPECT_EQ(m.matrixAt(a)[4 * 3 + 1], first[3][1]);

  m.loadMatrix(a);
  Matrix4f loaded;
  m.getMatrix(loaded);
  EXPECT_TRUE(loaded == first);
  // The pool keeps the elements but not the flags, so a loaded matrix counts as general whatever
  // it was when stored.
  EXPECT_EQ(loaded.getflags(), 0x20u);

  const auto expected =
      PlainMaths::multiply(PlainMaths::fromMatrix(first), PlainMaths::fromMatrix(second));
  // Reading a stored matrix this way replaces the current matrix, so a later storeMatrix needs a
  // setMatrix before it.
  auto storedAt = [&m](MatrixHandle h) {
    Matrix4f r;
    m.loadMatrix(h);
    m.getMatrix(r);
    return PlainMaths::fromMatrix(r);
  };
  m.multiplyMatrices(a, b, c);
  EXPECT_TRUE(PlainMaths::near(storedAt(c), expected, 1e-6));

  // The result may be the first operand.
  m.multiplyMatrices(a, b, a);
  EXPECT_TRUE(PlainMaths::near(storedAt(a), expected, 1e-6));

  // Through a temporary the result may be either operand.
  m.setMatrix(first);
  // The product above overwrote a, so the first operand is put back before the next case.
  m.storeMatrix(a);
  m.multiplyMatricesAliased(a, b, b);
  EXPECT_TRUE(PlainMaths::near(storedAt(b), expected, 1e-6));

  // The working box survives matrix work.
  m.setBox(Box3f(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f));
  m.loadMatrix(a);
  m.multiplyMatricesAliased(a, a, c);
  Box3f box;
  m.getBox(box);
  EXPECT_TRUE(box == Box3f(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f));
}

TYPED_TEST(MathsManagerTest, InverseSquareRootIsClose) {
  MathsManager& m = this->manager;
  for (float x = 1e-3f; x < 1e6f; x *= 1.37f) {
    const float exact = 1.0f / std::sqrt(x);
    // The tolerance is relative to the result. It is wider than the 1e-4 asked of the generic
    // engine further down, since it has to hold for both.
    EXPECT_NEAR(m.invSqrt(x), exact, exact * 4e-4f) << x;
  }
}

TYPED_TEST(MathsManagerTest, AFullPoolGivesNoneUntilAMatrixIsFreed) {
  TypeParam fresh;
  // One flag for each 16-bit value. 0xFFFF stands for no matrix, so 65535 handles, 0 to 65534, can
  // be given out, each only once.
  std::vector<bool> taken(256 * 256, false);
  for (int i = 0; i < 256 * 256 - 1; ++i) {
    const MatrixHandle handle = fresh.allocMatrix();
    ASSERT_NE(handle, 0xFFFF) << i;
    ASSERT_FALSE(taken[handle]) << handle;
    taken[handle] = true;
  }
  EXPECT_EQ(fresh.allocMatrix(), 0xFFFF) << "every handle but none's is taken";
  EXPECT_EQ(fresh.allocMatrix(), 0xFFFF);
  fresh.freeMatrix(0xFFFF);
  EXPECT_EQ(fresh.allocMatrix(), 0xFFFF) << "freeing none gives nothing back";
  fresh.freeMatrix(300);
  EXPECT_EQ(fresh.allocMatrix(), 300);
}

TEST(GenericMathsManagerTest, InverseSquareRootTableAndNewtonStep) {
  GenericMathsManager m;
  // 1.0 starts from 0.998046875, 4.0 from 0.4990234375 and 2.0 from 0.70703125.
  struct Case {
    float x;
    float start;
  };
  for (const Case& c : {Case{1.0f, 0.998046875f}, Case{4.0f, 0.4990234375f}, Case{2.0f, 0.70703125f},
                        Case{0.25f, 1.99609375f}}) {
    // Exact equality holds only if the engine does the same operations in the same order. For 1.0
    // the step gives 0.998046875 * (3 - 0.9960976) * 0.5, about 0.9999943.
    EXPECT_EQ(m.invSqrt(c.x), c.start * (3.0f - c.start * c.start * c.x) * 0.5f) << c.x;
  }
  EXPECT_NEAR(m.invSqrt(1.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(m.invSqrt(4.0f), 0.5f, 1e-5f);
  EXPECT_NEAR(m.invSqrt(2.0f), 0.70710678f, 1e-5f);
  for (float x = 1e-3f; x < 1e6f; x *= 1.37f) {
    const float exact = 1.0f / std::sqrt(x);
    // The table holds the lower end of each bucket: one Newton step leaves up to about 1e-4.
    EXPECT_NEAR(m.invSqrt(x), exact, exact * 1e-4f) << x;
  }
}

TEST(TheMathsManagerTest, OneInstanceChosenForTheProcessor) {
  MathsManager* manager = MathsManager::theMathsManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(MathsManager::theMathsManager(), manager);
  // Every x86-64 processor has SSE.
  EXPECT_NE(dynamic_cast<IntelSSEMathsManager*>(manager), nullptr);
  EXPECT_NEAR(Maths::fastInvSqrtf(16.0f), 0.25f, 1e-4f);
}

TEST(TheMathsManagerTest, AnExchangedEngineServesUntilTheFormerOneIsPutBack) {
  MathsManager* processor = MathsManager::theMathsManager();
  GenericMathsManager plain;
  EXPECT_EQ(MathsManager::exchange(&plain), processor);
  EXPECT_EQ(MathsManager::theMathsManager(), &plain);
  // The former engine must go back before plain leaves scope, or the process-wide pointer would
  // dangle for whatever runs next. The checks are EXPECT rather than ASSERT, so a failure does not
  // skip this step.
  EXPECT_EQ(MathsManager::exchange(processor), &plain);
  EXPECT_EQ(MathsManager::theMathsManager(), processor);
}

}  // namespace
