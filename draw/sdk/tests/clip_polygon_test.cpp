/*
 * Clips polygons at depth 10 against the window and checks the corners that come back. The clip
 * helper writes the corners into a vertex array, has the renderer clip it and copies out the
 * resulting positions, while windowOf gets the expected ones from the renderer's own project. The
 * later tests probe the limits on the number of corners and tell refusals apart by the logged
 * message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "jdraw/compiled_fvf.h"
#include "jdraw/vertex_array.h"
#include "renderer_fixture.h"

namespace DrawTest {
namespace {

using Corners = std::vector<Maths::Vec3<float>>;

// The camera at the origin looks down +z with the default perspective: at z = 10 the 640 x 480 window shows
// x from -5 to 5 and y from -3.75 to 3.75.
class ClipPolygonTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    ASSERT_NE(create(), nullptr);
  }

  // Clips the polygon of the corners (all at z = 10); the window positions of the result, none when false.
  bool clip(const std::vector<Maths::Vec2<float>>& corners, Corners& out) {
    Utils::Ref<Draw::VertexArray> source =
        renderer_->createVertexArray(Draw::CompiledFVF::kPosition, static_cast<unsigned int>(corners.size()));
    // With a position-only format a vertex is exactly one Vec3, so the locked storage can be
    // filled as an array of them.
    auto* positions = static_cast<Maths::Vec3<float>*>(source->lock(Draw::VertexArray::kRewrite));
    std::vector<unsigned short> indices;
    for (size_t i = 0; i < corners.size(); ++i) {
      positions[i] = Maths::Vec3<float>(corners[i].x, corners[i].y, 10);
      indices.push_back(static_cast<unsigned short>(i));
    }
    source->unlock();
    // Starts as null so that a false result can be checked to have left it alone.
    Draw::VertexArray* clipped = nullptr;
    out.clear();
    if (!renderer_->clipPolygon(source.get(), static_cast<unsigned int>(indices.size()), indices.data(), &clipped)) {
      EXPECT_EQ(clipped, nullptr);
      return false;
    }
    Utils::Ref<Draw::VertexArray> held = clipped;
    EXPECT_EQ(held->format(), Draw::CompiledFVF::kPosition);
    const auto* result = static_cast<const Maths::Vec3<float>*>(held->lock(Draw::VertexArray::kRead));
    // Copied while the lock is held, so that out does not depend on the array afterwards.
    out.assign(result, result + held->size());
    held->unlock();
    return true;
  }
  Maths::Vec3<float> windowOf(float x, float y) {
    Maths::Vec4<float> window(0, 0, 0, 0);
    unsigned int outcode = 0;
    renderer_->project(Maths::Vec3<float>(x, y, 10), window, outcode);
    // project leaves its result undivided, while clipped vertices are in window coordinates, hence
    // the division by w. One unit at this depth is 64 pixels, so (1, 0) lands at x = 384.
    return Maths::Vec3<float>(window.x / window.w, window.y / window.w, window.z / window.w);
  }
  static void expectInsideTheWindow(const Corners& corners) {
    for (const Maths::Vec3<float>& p : corners) {
      // Cut points are computed in floats and may miss the edge by a rounding error.
      EXPECT_GE(p.x, -1e-3f);
      EXPECT_LE(p.x, 640 + 1e-3f);
      EXPECT_GE(p.y, -1e-3f);
      EXPECT_LE(p.y, 480 + 1e-3f);
    }
  }
};

TEST_F(ClipPolygonTest, APolygonInsideGivesItsWindowPositionsInOrder) {
  Corners out;
  ASSERT_TRUE(clip({{0, 0}, {1, 0}, {0, 1}}, out));
  ASSERT_EQ(out.size(), 3u);
  const Maths::Vec3<float> expected[] = {windowOf(0, 0), windowOf(1, 0), windowOf(0, 1)};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(out[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(out[i].y, expected[i].y);
    EXPECT_FLOAT_EQ(out[i].z, expected[i].z);
  }
  EXPECT_FLOAT_EQ(out[0].x, 320);
  EXPECT_FLOAT_EQ(out[0].y, 240);
}

TEST_F(ClipPolygonTest, ACutCornerAddsOneAndACutEdgeKeepsFour) {
  Corners out;
  // Only (6, 0) lies beyond the right edge at x = 5. The cuts at (5, 1) and (5, -1) replace it: 4
  // - 1 + 2 = 5.
  ASSERT_TRUE(clip({{6, 0}, {4, 2}, {2, 0}, {4, -2}}, out));
  EXPECT_EQ(out.size(), 5u);
  expectInsideTheWindow(out);
  // Two corners lie outside and two cuts replace them, so the count stays at four.
  ASSERT_TRUE(clip({{3, -1}, {6, -1}, {6, 1}, {3, 1}}, out));
  EXPECT_EQ(out.size(), 4u);
  expectInsideTheWindow(out);
  EXPECT_FLOAT_EQ(std::max(out[1].x, out[2].x), 640);
  ASSERT_TRUE(clip({{-7, -5}, {7, -5}, {7, 5}, {-7, 5}}, out)) << "larger than the window on every side";
  EXPECT_EQ(out.size(), 4u);
  expectInsideTheWindow(out);
}

TEST_F(ClipPolygonTest, CornersAllLeftOfTheBoxGiveFalse) {
  Corners out;
  EXPECT_FALSE(clip({{-9, 0}, {-6, 0}, {-6, 1}}, out));
  // A polygon with nothing left is an ordinary false and not an error, so nothing is logged.
  EXPECT_FALSE(errorLogged("Polygon"));
}

// n corners on a circle of the radius around the window's centre.
std::vector<Maths::Vec2<float>> circle(unsigned int n, float radius) {
  std::vector<Maths::Vec2<float>> corners;
  // i stops short of n, so the first corner is not repeated at the end.
  for (unsigned int i = 0; i < n; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    corners.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
  }
  return corners;
}

TEST_F(ClipPolygonTest, TooManyCornersAreRefused) {
  Corners out;
  // More than 32 corners are refused by count alone, even for a circle of radius 1 that lies
  // wholly inside.
  EXPECT_FALSE(clip(circle(33, 1), out));
  EXPECT_TRUE(errorLogged("Polygon too large for clipping"));
  EXPECT_TRUE(clip(circle(32, 1), out)) << "32 corners inside need no clipping";
  EXPECT_EQ(out.size(), 32u);
  // Must come before the next call, which does log this message.
  EXPECT_FALSE(errorLogged("Polygon too big for clipping"));
  // Radius 4.5 exceeds the 3.75 shown above and below but not the 5 at the sides, so this circle
  // really is cut.
  EXPECT_FALSE(clip(circle(32, 4.5f), out));
  EXPECT_TRUE(errorLogged("Polygon too big for clipping"));
  EXPECT_TRUE(clip(circle(31, 4.5f), out)) << "31 corners of a convex polygon fit";
}

TEST_F(ClipPolygonTest, AConcaveCombThatWouldOverrunTheBuffersIsRefused) {
  // Teeth alternating inside (x = 4) and beyond the right edge (x = 7), back along the left side: every tooth
  // crosses the edge twice.
  std::vector<Maths::Vec2<float>> comb;
  // The 14 odd corners lie outside and would each become two cuts. With the 15 even corners and
  // the two on the left that makes 15 + 28 + 2 = 45, although the 31 corners going in pass the
  // first limit.
  for (int i = 0; i < 29; ++i) comb.emplace_back(i % 2 ? 7.0f : 4.0f, -3.0f + 6.0f * static_cast<float>(i) / 28);
  comb.emplace_back(-4.0f, 3.0f);
  comb.emplace_back(-4.0f, -3.0f);
  Corners out;
  EXPECT_FALSE(clip(comb, out));
  EXPECT_TRUE(errorLogged("Polygon too big for clipping"));
}

}  // namespace
}  // namespace DrawTest
