/*
 * Checks the renderer's matrix stacks, the view, projection and window transforms composed from
 * them, and the projection and clipping of points and boxes. Most expectations are rebuilt from
 * the small matrix helpers and compared element by element. Vectors are rows, so a product applies
 * its left factor first and reads from model to window. Tests that look at device traffic take a
 * mark before acting and then read what was logged since. Matrices passed by handle live in the
 * one MathsManager, which the helpers and the renderer share, so their contents are read back from
 * there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jmaths/maths_manager.h"
#include "renderer_fixture.h"

namespace {

using Strings = std::vector<std::string>;
using Draw::kModelMatrix;
using Draw::kProjectionMatrix;
using Draw::kTextureMatrix;
using Draw::kViewMatrix;

Maths::Matrix4f identity() {
  Maths::Matrix4f m;
  m.setIdentity();
  return m;
}

Maths::Matrix4f translation(float x, float y, float z) {
  Maths::Matrix4f m = identity();
  // The offset goes in the fourth row, as row vectors need; in the fourth column it would alter w
  // instead of moving the point.
  m[3] = Maths::Vec4<float>(x, y, z, 1);
  m.setflags(Maths::kTranslated);
  return m;
}

Maths::Matrix4f scaling(float x, float y, float z) {
  Maths::Matrix4f m = identity();
  m[0][0] = x;
  m[1][1] = y;
  m[2][2] = z;
  m.setflags(Maths::kNonUniformlyScaled);
  return m;
}

// Copies the sixteen floats behind a handle, so later writes to the slot don't reach the result.
// Element i lands in row i / 4, column i % 4: element 12 is row 3, column 0, the x offset. The
// floats carry no flags, so the copy is marked general whatever it holds.
Maths::Matrix4f stored(JFastMaths::MatrixHandle handle) {
  const float* elements = JFastMaths::MathsManager::theMathsManager()->matrixAt(handle);
  Maths::Matrix4f m;
  for (unsigned int i = 0; i < 16; ++i) m[i / 4][i % 4] = elements[i];
  m.setflags(Maths::kGeneral);
  return m;
}

// A tolerance of 0 demands equal elements, for values that should come through unrounded. The
// checks don't stop at a mismatch, so a failure lists every differing element.
void expectNear(const Maths::Matrix4f& actual, const Maths::Matrix4f& expected, float tolerance = 1e-4f) {
  for (unsigned int i = 0; i < 16; ++i) {
    EXPECT_NEAR(actual[i / 4][i % 4], expected[i / 4][i % 4], tolerance) << "element " << i / 4 << i % 4;
  }
}

// A stored matrix of the test's own, given back at the end.
class StoredMatrix {
 public:
  // The value reaches its slot by way of the manager: setMatrix hands it over, then storeMatrix
  // writes it to the handle, so the two calls must stay in this order.
  explicit StoredMatrix(const Maths::Matrix4f& m) : handle_(maths()->allocMatrix()) {
    maths()->setMatrix(m);
    maths()->storeMatrix(handle_);
  }
  ~StoredMatrix() { maths()->freeMatrix(handle_); }
  // A copy would free the same handle a second time.
  StoredMatrix(const StoredMatrix&) = delete;
  StoredMatrix& operator=(const StoredMatrix&) = delete;
  JFastMaths::MatrixHandle handle() const { return handle_; }

 private:
  static JFastMaths::MathsManager* maths() { return JFastMaths::MathsManager::theMathsManager(); }
  JFastMaths::MatrixHandle handle_;
};

class ViewTransformsTest : public DrawTest::RendererFixture {
 protected:
  // The base fixture has to be set up before create() is called. A fatal failure here keeps the
  // test body from running.
  void SetUp() override {
    RendererFixture::SetUp();
    ASSERT_NE(create(), nullptr);
  }

  // Returns window coordinates not yet divided by w; divide x and y by w to get pixels. The
  // outcode comes back through the reference.
  Maths::Vec4<float> project(const Maths::Vec3<float>& point, unsigned int& outcode) {
    Maths::Vec4<float> out;
    renderer_->project(point, out, outcode);
    return out;
  }

  // Aspect correction of the whole 640 x 480 window with its aspect flag: the shorter side shows less.
  const Maths::Matrix4f windowAspect = scaling(1.0f, 640.0f / 480.0f, 1.0f);
};

// Fifteen pushes on top of the first entry make sixteen entries, the most a stack holds. A refused
// push must leave the top, the update count and the device untouched, and a refused pop must leave
// the first entry.
TEST_F(ViewTransformsTest, EveryStackTakesFifteenPushesAndKeepsItsFirstEntry) {
  for (Draw::MatrixType type : {kModelMatrix, kTextureMatrix, kViewMatrix, kProjectionMatrix}) {
    SCOPED_TRACE(type);
    Maths::Matrix4f bottom;
    renderer_->getMatrix(type, bottom);
    // The x offset numbers the entries, so reading 15 at the top later proves that the refused 99
    // was not written.
    for (int i = 1; i <= 15; ++i) ASSERT_EQ(renderer_->pushMatrix(type, translation(float(i), 0, 0)), 0u);
    const size_t start = mark();
    const unsigned int updates = renderer_->matrixUpdateCount();
    Utils::clearError();
    EXPECT_EQ(renderer_->pushMatrix(type, translation(99, 0, 0)), Draw::Renderer::kStackOverflow);
    EXPECT_EQ(renderer_->pushMatrixCopy(type), Draw::Renderer::kStackOverflow);
    EXPECT_EQ(renderer_->pushMatrixHandle(type, 0), Draw::Renderer::kStackOverflow);
    EXPECT_EQ(Utils::lastError(), Draw::Renderer::kStackOverflow);
    EXPECT_TRUE(callsSince(start).empty());
    EXPECT_EQ(renderer_->matrixUpdateCount(), updates);
    Maths::Matrix4f top;
    renderer_->getMatrix(type, top);
    EXPECT_EQ(top[3].x, 15.0f);
    for (int i = 1; i <= 15; ++i) ASSERT_EQ(renderer_->popMatrix(type), 0u);
    // Clears the overflow error, so the underflow read below has to come from this pop.
    Utils::clearError();
    EXPECT_EQ(renderer_->popMatrix(type), Draw::Renderer::kStackUnderflow);
    EXPECT_EQ(Utils::lastError(), Draw::Renderer::kStackUnderflow);
    renderer_->getMatrix(type, top);
    expectNear(top, bottom, 0);
  }
}

TEST_F(ViewTransformsTest, ACopyOfAnEntryThatRefersToAHandleSharesItAndAMultiplyWritesThroughIt) {
  StoredMatrix shared(translation(1, 2, 3));
  ASSERT_EQ(renderer_->pushMatrixHandle(kModelMatrix, shared.handle()), 0u);
  ASSERT_EQ(renderer_->pushMatrixCopy(kModelMatrix), 0u);
  renderer_->multMatrix(kModelMatrix, scaling(2, 2, 2));
  // The factor multiplies from the left, which keeps the offset at (1, 2, 3); the other order
  // would give (2, 4, 6).
  const Maths::Matrix4f product = scaling(2, 2, 2) * translation(1, 2, 3);
  expectNear(stored(shared.handle()), product, 0);
  Maths::Matrix4f top;
  renderer_->getMatrix(kModelMatrix, top);
  expectNear(top, product, 0);

  // An entry of its own keeps the product to itself.
  ASSERT_EQ(renderer_->pushMatrix(kModelMatrix, translation(5, 0, 0)), 0u);
  ASSERT_EQ(renderer_->pushMatrixCopy(kModelMatrix), 0u);
  StoredMatrix factor(scaling(3, 1, 1));
  renderer_->multMatrixHandle(kModelMatrix, factor.handle());
  renderer_->getMatrix(kModelMatrix, top);
  expectNear(top, scaling(3, 1, 1) * translation(5, 0, 0), 0);
  ASSERT_EQ(renderer_->popMatrix(kModelMatrix), 0u);
  renderer_->getMatrix(kModelMatrix, top);
  expectNear(top, translation(5, 0, 0), 0);
  // The shared slot still holds the earlier product, so the second multiply went only to the
  // copied entry above it.
  expectNear(stored(shared.handle()), product, 0);
}

TEST_F(ViewTransformsTest, OnlyViewAndProjectionChangesRecomposeAndACopyPushChangesNothing) {
  struct Case {
    const char* what;
    Draw::MatrixType type;
    bool copy;
    unsigned int updates;
    Strings sent;
  };
  const Case cases[] = {
      {"a copy of the view", kViewMatrix, true, 0, {}},
      {"a copy of the projection", kProjectionMatrix, true, 0, {}},
      {"a model matrix waits for a draw", kModelMatrix, false, 0, {}},
      {"a texture matrix waits for a draw", kTextureMatrix, false, 0, {}},
      {"a camera", kViewMatrix, false, 1, {"device1.setMatrix(view)"}},
      {"a projection", kProjectionMatrix, false, 1, {"device1.setMatrix(projection)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Count and mark start afresh for each case, so the pop that ends one case doesn't show up in
    // the next.
    renderer_->resetMatrixUpdateCount();
    const size_t start = mark();
    ASSERT_EQ(c.copy ? renderer_->pushMatrixCopy(c.type) : renderer_->pushMatrix(c.type, identity()), 0u);
    EXPECT_EQ(renderer_->matrixUpdateCount(), c.updates);
    EXPECT_EQ(operationsSince(start), c.sent);
    ASSERT_EQ(renderer_->popMatrix(c.type), 0u);
  }
}

TEST_F(ViewTransformsTest, TheCoordinateSystemMirrorsZFromTheNextProjectionOn) {
  Maths::Matrix4f before;
  renderer_->getMatrix(kProjectionMatrix, before);
  const size_t start = mark();
  renderer_->setCoordinateSystem(1);
  EXPECT_EQ(operationsSince(start), Strings{"device1.setCoordinateSystem(1)"});
  Maths::Matrix4f projection;
  renderer_->getMatrix(kProjectionMatrix, projection);
  expectNear(projection, before, 0);

  // This box and depth range match those of the projection read at the start, which leaves the
  // mirrored z as the only difference. Multiplying by scaling(1, 1, -1) from the left negates the
  // third row.
  renderer_->setPerspective(Maths::Box2<float>(-0.5f, -0.5f, 0.5f, 0.5f), 1, 1000);
  renderer_->getMatrix(kProjectionMatrix, projection);
  expectNear(projection, scaling(1, 1, -1) * before);
}

TEST_F(ViewTransformsTest, ThePipelineGetsTheInverseCameraAndTheCorrectedProjection) {
  const Maths::Matrix4f camera = scaling(2, 2, 2) * translation(1, 2, 3);
  const size_t start = mark();
  ASSERT_EQ(renderer_->pushMatrix(kViewMatrix, camera), 0u);
  // The log yields a handle, not a matrix, so the value is read back from the manager. The stack
  // holds the camera's placement in the world, while the pipeline receives its inverse.
  expectNear(stored(lastSentHandle(start, "view")), camera.invert());

  renderer_->setOrthographic(Maths::Box2<float>(-4, -3, 4, 3), 1, 11);
  Maths::Matrix4f projection;
  renderer_->getMatrix(kProjectionMatrix, projection);
  // The box is 8 wide and 6 high and the depth range 10 long, giving 2 / 8, 2 / 6 and 1 / 10.
  // Depth 1 maps to 0.1 - 0.1 = 0 and depth 11 to 1.1 - 0.1 = 1. getMatrix gives this without the
  // aspect correction, which is added only in what is sent.
  expectNear(projection, scaling(0.25f, 1 / 3.0f, 0.1f) * translation(0, 0, -0.1f));
  expectNear(stored(lastSentHandle(start, "projection")), projection * windowAspect);

  const Maths::Matrix4f model = translation(0, 0, 4);
  renderer_->setMatrix(kModelMatrix, model);
  Maths::Matrix4f window;
  renderer_->getWindowMatrix(window);
  Maths::Matrix4f modelToWindow;
  renderer_->getModelToWindowMatrix(modelToWindow);
  // The uncorrected projection belongs here because the window matrix already contains the aspect
  // correction. The tolerance is wider since the elements are in pixels and run into the hundreds.
  expectNear(modelToWindow, model * camera.invert() * projection * window, 1e-2f);

  Maths::Matrix4f view;
  renderer_->getViewMatrix(view);
  expectNear(view, camera.invert());
  // The position is the camera's offset row, which the scale on its left doesn't change.
  const Maths::Vec3<float> position = renderer_->cameraPosition();
  EXPECT_EQ(position.x, 1.0f);
  EXPECT_EQ(position.y, 2.0f);
  EXPECT_EQ(position.z, 3.0f);
}

TEST_F(ViewTransformsTest, TheWindowMatrixMapsMinusOneToOneOntoTheWindowsPixels) {
  Maths::Matrix4f window;
  renderer_->getWindowMatrix(window);
  // Half the width is 320; half the height, 240, times the aspect factor 640 / 480 is also 320. It
  // is negative because window y grows downwards. A y of 0.75 therefore lands on 240 - 240 = 0,
  // the top row.
  Maths::Matrix4f expected = scaling(320, -320, 1);
  expected[3] = Maths::Vec4<float>(320, 240, 0, 1);
  expectNear(window, expected, 0);
}

TEST_F(ViewTransformsTest, TheDefaultProjectionPutsDepthOneAtZeroAndDepthAThousandAtW) {
  // Starts non-zero, so a result of 0 must have been written by project.
  unsigned int outcode = 0xFF;
  Maths::Vec4<float> near = project(Maths::Vec3<float>(0, 0, 1), outcode);
  EXPECT_EQ(near.z, 0.0f);
  EXPECT_EQ(near.w, 1.0f);
  EXPECT_EQ(near.x, 320.0f);
  EXPECT_EQ(near.y, 240.0f);
  EXPECT_EQ(outcode, 0u);
  // At the far plane z equals w, both 1000, so z / w runs from 0 at depth 1 to 1 here.
  Maths::Vec4<float> far = project(Maths::Vec3<float>(0, 0, 1000), outcode);
  EXPECT_FLOAT_EQ(far.z, far.w);
  EXPECT_EQ(far.w, 1000.0f);
}

TEST_F(ViewTransformsTest, OutcodesTestTheSignOfEachDifference) {
  // The clip box is the lower left quarter of the window, which puts its right and top edges
  // through the window's centre.
  ASSERT_EQ(renderer_->windowBuffer()->setClip(Maths::Box2<float>(0, 240, 320, 480)), 0u);
  struct Case {
    const char* what;
    Maths::Vec3<float> point;
    unsigned int outcode;
  };
  const Case cases[] = {
      {"on the left edge", {-0.5f, -0.1f, 1}, 0},
      {"left of it", {-0.51f, -0.1f, 1}, 0x1},
      {"on the right edge", {0, -0.1f, 1}, 0},
      {"right of it", {0.01f, -0.1f, 1}, 0x2},
      {"on the top edge", {-0.25f, 0, 1}, 0},
      {"above it", {-0.25f, 0.01f, 1}, 0x4},
      {"below the bottom", {-0.25f, -1, 1}, 0x8},
      {"before the near plane", {-0.1f, -0.05f, 0.5f}, 0x10},
      {"beyond the far plane", {-0.25f, -0.25f, 2000}, 0x20},
      {"left, above and beyond", {-2000, 1000, 2000}, 0x25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unsigned int outcode = 0xFF;
    project(c.point, outcode);
    EXPECT_EQ(outcode, c.outcode);
  }
}

TEST_F(ViewTransformsTest, UnprojectUndoesProject) {
  // Neither the camera nor the model matrix is the identity, so unproject has to undo both.
  ASSERT_EQ(renderer_->pushMatrix(kViewMatrix, translation(3, -1, 2)), 0u);
  renderer_->setMatrix(kModelMatrix, scaling(2, 1, 1));
  for (const Maths::Vec3<float>& point : {Maths::Vec3<float>(0.2f, -0.1f, 5), Maths::Vec3<float>(-7, 4, 300)}) {
    unsigned int outcode;
    const Maths::Vec4<float> window = project(point, outcode);
    Maths::Vec3<float> back;
    renderer_->unproject(window, back);
    // The tolerance grows with the point's length, as float rounding does: about 0.006 for the
    // first point and 0.3 for the second.
    EXPECT_TRUE(back.equals(point, 1e-3f * (1 + point.modulus()))) << back.x << " " << back.y << " " << back.z;
  }
}

// The result is 2 for a box wholly inside, 1 for one that crosses a boundary and 0 for one
// outside. The box to the right is out because even its far left corner, x = 10 at depth 11,
// projects to 320 + 320 * 20 / 11, about 902, beyond 640.
TEST_F(ViewTransformsTest, BoxesAreInsideCrossingOrOutsideTheClipBoxAndDepthRange) {
  struct Case {
    const char* what;
    Maths::Box3f box;
    int expected;
  };
  const Case cases[] = {
      {"inside", Maths::Box3f(-1, -1, 9, 1, 1, 11), 2},
      {"across the left edge", Maths::Box3f(-100, -1, 9, 0, 1, 11), 1},
      {"across the near plane", Maths::Box3f(-0.1f, -0.1f, 0.5f, 0.1f, 0.1f, 2), 1},
      {"right of the window", Maths::Box3f(10, -1, 9, 12, 1, 11), 0},
      {"behind the camera", Maths::Box3f(-1, -1, -10, 1, 1, -5), 0},
      {"beyond the far plane", Maths::Box3f(-1, -1, 1500, 1, 1, 1600), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(renderer_->classifyBox(c.box), c.expected);
  }
  // Moving x from 10..12 by -11 gives -1..1, the same box as the first case, so the answer turns
  // from 0 to 2.
  renderer_->setMatrix(kModelMatrix, translation(-11, 0, 0));
  EXPECT_EQ(renderer_->classifyBox(cases[3].box), 2) << "the model matrix moves the box into view";
}

}  // namespace
