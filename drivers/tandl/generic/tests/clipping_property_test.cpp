/*
 * Runs random convex triangles and quads through the pipeline and compares what reaches the device
 * with an intersection worked out separately in double precision. The helpers compute that
 * reference area, and the fixture can install a perspective projection. For each shape the test
 * checks that the drawn vertices lie in the clip box, that no piece is turned over and that the
 * areas of the pieces add up to the intersection.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "jtandl/generic_pipeline.h"
#include "pipeline_fixture.h"

namespace JTandLTest {
namespace {

struct P2 {
  double x, y;
};

// Twice the signed area of the triangle (o, a, b); the sign tells on which side of the line from o
// to a the point b lies.
double cross(const P2& o, const P2& a, const P2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Sums the cross products of neighbouring corners seen from the origin. The square (0, 0), (1, 0),
// (1, 1), (0, 1) gives 0 + 1 + 1 + 0, halved to 1; the reverse order gives -1.
double polygonArea(const std::vector<P2>& p) {
  double sum = 0.0;
  for (size_t i = 0; i < p.size(); ++i) sum += cross({0, 0}, p[i], p[(i + 1) % p.size()]);
  return 0.5 * sum;
}

// The orientation, 1 or -1, makes the inner side positive for either winding. The small negative
// bound keeps points that rounding puts just outside an edge.
bool insideConvex(const std::vector<P2>& polygon, const P2& q, double orientation) {
  for (size_t i = 0; i < polygon.size(); ++i) {
    if (orientation * cross(polygon[i], polygon[(i + 1) % polygon.size()], q) < -1e-12) return false;
  }
  return true;
}

// The area of a convex polygon within the box, from the points that bound the intersection (the polygon's
// corners in the box, the box's corners in the polygon, the crossings of their edges) sorted about their mean.
double intersectionArea(const std::vector<P2>& polygon, const Maths::Box2<float>& box) {
  const std::vector<P2> rect = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
  const double orientation = polygonArea(polygon) >= 0 ? 1.0 : -1.0;
  std::vector<P2> points;
  for (const P2& p : polygon) {
    if (p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1) points.push_back(p);
  }
  for (const P2& r : rect) {
    if (insideConvex(polygon, r, orientation)) points.push_back(r);
  }
  for (size_t i = 0; i < polygon.size(); ++i) {
    const P2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    for (size_t j = 0; j < 4; ++j) {
      const P2 c = rect[j], d = rect[(j + 1) % 4];
      const double denominator = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
      // Parallel edges have no single crossing; where they overlap, the corner tests above supply
      // the end points.
      if (denominator == 0.0) continue;
      const double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / denominator;
      const double u = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / denominator;
      if (t >= 0 && t <= 1 && u >= 0 && u <= 1) points.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  if (points.size() < 3) return 0.0;
  P2 mean{0, 0};
  for (const P2& p : points) {
    mean.x += p.x / points.size();
    mean.y += p.y / points.size();
  }
  // The points come from three separate passes, so they need an order round the outline before the
  // area formula applies. A point found twice adds no area.
  std::sort(points.begin(), points.end(), [&mean](const P2& a, const P2& b) {
    return std::atan2(a.y - mean.y, a.x - mean.x) < std::atan2(b.y - mean.y, b.x - mean.x);
  });
  return std::fabs(polygonArea(points));
}

class ClippingPropertyTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!GetParam()) return;
    // Perspective: w is the source's z, window z half of it.
    Maths::Matrix4f projection;
    projection.setIdentity();
    projection[2] = {0.0f, 0.0f, 0.5f, 1.0f};
    // Clearing the last row removes the identity's 1, so w is z alone and z / w is 0.5 at any
    // depth. That leaves just the sides of the box to clip.
    projection[3] = {0.0f, 0.0f, 0.0f, 0.0f};
    projection.setflags(Maths::kGeneral | Maths::kNonUniformlyScaled);
    JFastMaths::MathsManager* maths = pipeline_.maths();
    const unsigned short handle = maths->allocMatrix();
    maths->setMatrix(projection);
    maths->storeMatrix(handle);
    pipeline_.setMatrix(handle, Draw::kProjectionMatrix);
  }

  RecordingDevice device_;
  Draw::GenericWorkspace workspace_;
  TestPipeline pipeline_{&device_, &workspace_};
};

TEST_P(ClippingPropertyTest, FansStayInTheBoxKeepTheWindingAndCoverTheIntersection) {
  const bool perspective = GetParam();
  // Fixed seeds let a failing round be repeated.
  std::mt19937 random(perspective ? 4242u : 1717u);
  std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
  std::uniform_real_distribution<float> depth(0.5f, 2.0f);
  std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
  for (int round = 0; round < 400; ++round) {
    float a = coordinate(random), b = coordinate(random);
    Maths::Box2<float> box{std::min(a, b), 0.0f, std::max(a, b), 0.0f};
    a = coordinate(random);
    b = coordinate(random);
    box.y0 = std::min(a, b);
    box.y1 = std::max(a, b);
    if (box.x1 - box.x0 < 0.05f || box.y1 - box.y0 < 0.05f) continue;
    pipeline_.setClip(box);

    // A convex triangle or quad: corners at increasing angles about a centre, either way round.
    const unsigned int corners = round % 2 == 0 ? 3 : 4;
    std::vector<float> angles;
    for (unsigned int i = 0; i < corners; ++i) angles.push_back(turn(random));
    std::sort(angles.begin(), angles.end());
    if (round % 4 >= 2) std::reverse(angles.begin(), angles.end());
    const float cx = coordinate(random), cy = coordinate(random), radius = 0.3f + std::fabs(coordinate(random));
    std::vector<P2> shape;
    Utils::Ref<MemoryVertexArray> source(new MemoryVertexArray(0x501, corners));
    for (unsigned int i = 0; i < corners; ++i) {
      const P2 p{cx + radius * std::cos(angles[i]), cy + radius * std::sin(angles[i])};
      const float w = perspective ? depth(random) : 1.0f;
      const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
      // Multiplying by w cancels the later division: x = 1.5 at depth 2 is stored as 3 and lands
      // at 1.5 again.
      source->layout().getCoord(source->vertex(i)) = {x * w, y * w, perspective ? w : 0.5f};
      shape.push_back({x, y});
    }
    const double area = polygonArea(shape);
    // The sign of a sliver's area is too uncertain to judge the winding by.
    if (std::fabs(area) < 1e-3) continue;

    device_.calls.clear();
    std::vector<unsigned short> indices;
    for (unsigned int i = 0; i < corners; ++i) indices.push_back(static_cast<unsigned short>(i));
    MemoryPrimitiveArray primitive(corners == 3 ? Draw::kTriangles : Draw::kQuads, 1, indices);
    pipeline_.drawUntransformedPrimitives(&primitive, source.get(), nullptr, nullptr, nullptr, 0, corners - 1);

    double drawn = 0.0;
    for (const DrawCall& call : device_.calls) {
      // Taken from the call's own type, so that whole quads and fan triangles are both read
      // correctly.
      const unsigned int perPrimitive = Draw::indexCount(call.type, 1);
      for (unsigned int p = call.first; p < call.first + call.count; ++p) {
        std::vector<P2> polygon;
        for (unsigned int j = 0; j < perPrimitive; ++j) {
          const Draw::TLVertex& v = call.vertex(p, j);
          EXPECT_GE(v.x, box.x0 - 1e-4f);
          EXPECT_LE(v.x, box.x1 + 1e-4f);
          EXPECT_GE(v.y, box.y0 - 1e-4f);
          EXPECT_LE(v.y, box.y1 + 1e-4f);
          polygon.push_back({v.x, v.y});
        }
        const double piece = polygonArea(polygon);
        EXPECT_GE(piece * area, -1e-6) << "round " << round;
        drawn += std::fabs(piece);
      }
    }
    const double expected = intersectionArea(shape, box);
    // Absolute areas are summed, so an overlap would make the total too large and a gap too small.
    EXPECT_NEAR(drawn, expected, 1e-3 * expected + 1e-5) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(UnitAndPerspectiveW, ClippingPropertyTest, ::testing::Values(false, true));

}  // namespace
}  // namespace JTandLTest
