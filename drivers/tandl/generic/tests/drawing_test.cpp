/*
 * Draws small hand-made primitives through the pipeline and checks the calls the recording device
 * receives. The clip box is 10 by 10, so the source coordinates are window coordinates and the
 * expected cuts can be worked out by hand. Primitives inside the box should arrive as runs of the
 * original array, and crossing ones as separate clipped pieces placed between those runs. Later
 * tests check clip codes, projection and the plane lookup directly. The draw helper needs a source
 * set beforehand.
 */
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jtandl/generic_pipeline.h"
#include "jutils/log.h"
#include "pipeline_fixture.h"

namespace JTandLTest {
namespace {

// Position, primary colour and one texture pair.
constexpr unsigned int kSourceFormat = 0x501;

// One source vertex; setSource also uses x and y as its texture pair.
struct Point {
  float x, y, z;
  uint32_t color;
};

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { pipeline_.setClip({0.0f, 0.0f, 10.0f, 10.0f}); }

  void setSource(const std::vector<Point>& points) {
    source_ = new MemoryVertexArray(kSourceFormat, static_cast<unsigned int>(points.size()));
    for (unsigned int i = 0; i < points.size(); ++i) {
      void* v = source_->vertex(i);
      source_->layout().getCoord(v) = {points[i].x, points[i].y, points[i].z};
      source_->layout().getPrimaryColor(v) = points[i].color;
      source_->layout().getTexCoord(v, 0) = {points[i].x, points[i].y};
    }
  }

  // Both ends of the vertex range are inclusive. The array is kept in the fixture so that its lock
  // count can be checked after the draw, including draws that stop early.
  void draw(unsigned int type, unsigned int count, std::vector<unsigned short> indices, unsigned int first,
            unsigned int last) {
    primitives_.reset(new MemoryPrimitiveArray(type, count, std::move(indices)));
    pipeline_.drawUntransformedPrimitives(primitives_.get(), source_.get(), nullptr, nullptr, nullptr, first, last);
    EXPECT_EQ(primitives_->locks(), 0);
  }

  // Widens to double before subtracting; the sign gives the winding, which the clipping tests
  // compare.
  static double signedArea(const Draw::TLVertex& a, const Draw::TLVertex& b, const Draw::TLVertex& c) {
    return 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y));
  }

  RecordingDevice device_;
  Draw::GenericWorkspace workspace_;
  TestPipeline pipeline_{&device_, &workspace_};
  Utils::Ref<MemoryVertexArray> source_;
  std::unique_ptr<MemoryPrimitiveArray> primitives_;
};

const uint32_t kRed = 0xFFFF0000u;

TEST_F(DrawingTest, AllInsideIsOneCallWithTheDrawsVertexRange) {
  setSource({{9, 9, 0.5f, kRed}, {1, 1, 0.5f, kRed}, {2, 1, 0.5f, kRed}, {1, 2, 0.5f, kRed}, {2, 2, 0.5f, kRed}});
  // Vertex 0 is neither indexed nor within the range 1 to 4, so the lowest vertex must be reported
  // as 1, not 0.
  draw(Draw::kTriangles, 2, {1, 2, 3, 2, 4, 3}, 1, 4);
  ASSERT_EQ(device_.calls.size(), 1u);
  const DrawCall& call = device_.calls[0];
  EXPECT_EQ(call.type, Draw::kTriangles);
  EXPECT_EQ(call.first, 0u);
  EXPECT_EQ(call.count, 2u);
  EXPECT_EQ(call.lowest, 1u);
  EXPECT_EQ(call.highest, 4u);
  EXPECT_EQ(device_.formats[0], 0x703u);
  EXPECT_EQ(call.vertices[3].x, 1.0f);
  EXPECT_EQ(call.vertices[3].y, 2.0f);
  EXPECT_EQ(call.vertices[3].rhw, 1.0f);
  EXPECT_EQ(call.vertices[3].primary, kRed);
}

TEST_F(DrawingTest, AllBeyondFarDrawsNothing) {
  // With w = 1 each z lies beyond the far bound, so the three clip codes share the far bit.
  setSource({{1, 1, 2, kRed}, {2, 1, 3, kRed}, {1, 2, 4, kRed}});
  draw(Draw::kTriangles, 1, {0, 1, 2}, 0, 2);
  EXPECT_TRUE(device_.calls.empty());
}

TEST_F(DrawingTest, ADrawBeforeTheClipBoxIsSetDrawsNothing) {
  // This pipeline gets its own workspace and no setClip call. The same triangle would lie well
  // inside the fixture's box, so the missing box is what stops the draw.
  Draw::GenericWorkspace fresh;
  TestPipeline pipeline(&device_, &fresh);
  setSource({{1, 1, 0.5f, kRed}, {2, 1, 0.5f, kRed}, {1, 2, 0.5f, kRed}});
  MemoryPrimitiveArray triangles(Draw::kTriangles, 1, {0, 1, 2});
  pipeline.drawUntransformedPrimitives(&triangles, source_.get(), nullptr, nullptr, nullptr, 0, 2);
  EXPECT_TRUE(device_.calls.empty());
}

TEST_F(DrawingTest, ACrossingTriangleSplitsTheListIntoRunsAndAFan) {
  setSource({{1, 1, 0.5f, kRed}, {2, 1, 0.5f, kRed}, {1, 2, 0.5f, kRed}, {3, 3, 0.5f, kRed},
             {4, 3, 0.5f, kRed}, {3, 4, 0.5f, kRed}, {-1, 5, 0.5f, kRed}, {2, 5, 0.5f, kRed},
             {2, 6, 0.5f, kRed}, {6, 6, 0.5f, kRed}, {7, 6, 0.5f, kRed}, {6, 7, 0.5f, kRed}});
  draw(Draw::kTriangles, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, 11);
  ASSERT_EQ(device_.calls.size(), 3u);
  const DrawCall& before = device_.calls[0];
  EXPECT_EQ(before.first, 0u);
  EXPECT_EQ(before.count, 2u);
  EXPECT_EQ(before.lowest, 0u);
  EXPECT_EQ(before.highest, 5u);
  // The device must be handed the array unlocked, even though the pipeline has been reading its
  // indices to sort the triangles.
  EXPECT_FALSE(before.primitivesLocked);

  // Vertex 6 is left of x0: the triangle (6, 7, 8) becomes a quadrilateral, two triangles of a fan.
  const DrawCall& fan = device_.calls[1];
  EXPECT_EQ(fan.type, Draw::kTriangles);
  EXPECT_EQ(fan.first, 0u);
  EXPECT_EQ(fan.count, 2u);
  EXPECT_EQ(fan.lowest, 0u);
  EXPECT_EQ(fan.highest, 3u);
  // The device copies the whole clip array of 32 vertices; the fan uses just the first four.
  EXPECT_EQ(fan.vertices.size(), 32u);
  // The index array is copied whole too, so the comparison takes the six indices of the two
  // triangles.
  const std::vector<unsigned short> fanIndices(fan.indices.begin(), fan.indices.begin() + 6);
  EXPECT_EQ(fanIndices, (std::vector<unsigned short>{0, 1, 2, 0, 2, 3}));
  // The edge from (-1, 5) to (2, 6) meets x = 0 at y = 5 + 1/3, so the corner cut off is 1 wide
  // and 1/3 high, an area of 1/6.
  double area = 0.0;
  for (unsigned int p = 0; p < 2; ++p) {
    for (unsigned int j = 0; j < 3; ++j) {
      EXPECT_GE(fan.vertex(p, j).x, 0.0f);
      EXPECT_EQ(fan.vertex(p, j).primary, kRed);
    }
    area += signedArea(fan.vertex(p, 0), fan.vertex(p, 1), fan.vertex(p, 2));
  }
  // The part of (-1, 5), (2, 5), (2, 6) right of x = 0: the whole 1.5 less the corner triangle of 1/6.
  EXPECT_NEAR(area, 1.5 - 1.0 / 6.0, 1e-5);

  const DrawCall& after = device_.calls[2];
  // The start of a run counts primitives, not indices: 3 is the fourth triangle, whose indices are
  // 9 to 11.
  EXPECT_EQ(after.first, 3u);
  EXPECT_EQ(after.count, 1u);
  EXPECT_EQ(after.lowest, 9u);
  EXPECT_EQ(after.highest, 11u);
}

TEST_F(DrawingTest, StripAndFanRunsStartWithTheirSharedVertices) {
  setSource({{-1, 1, 0.5f, kRed}, {1, 1, 0.5f, kRed}, {1, 2, 0.5f, kRed}, {2, 1, 0.5f, kRed}, {2, 2, 0.5f, kRed}});
  draw(Draw::kTriangleStrip, 3, {0, 1, 2, 3, 4}, 0, 4);
  ASSERT_EQ(device_.calls.size(), 2u);
  // Strip triangle p starts at index p, so the run from triangle 1 begins at vertex 1 and leaves
  // out the outside vertex 0. Call 0 is the clipped triangle.
  EXPECT_EQ(device_.calls[1].first, 1u);
  EXPECT_EQ(device_.calls[1].count, 2u);
  EXPECT_EQ(device_.calls[1].lowest, 1u);
  EXPECT_EQ(device_.calls[1].highest, 4u);

  device_.calls.clear();
  // Fan triangles (0, 1, 2), (0, 2, 3), (0, 3, 4); vertex 1 outside clips the first one only.
  setSource({{1, 1, 0.5f, kRed}, {-1, 2, 0.5f, kRed}, {2, 2, 0.5f, kRed}, {3, 1, 0.5f, kRed}, {3, 0.5f, 0.5f, kRed}});
  draw(Draw::kTriangleFan, 3, {0, 1, 2, 3, 4}, 0, 4);
  ASSERT_EQ(device_.calls.size(), 2u);
  EXPECT_EQ(device_.calls[1].first, 1u);
  EXPECT_EQ(device_.calls[1].count, 2u);
  // A fan run still needs its hub, so the lowest vertex stays 0 although the run starts at
  // triangle 1.
  EXPECT_EQ(device_.calls[1].lowest, 0u);
  EXPECT_EQ(device_.calls[1].highest, 4u);
}

TEST_F(DrawingTest, OddStripTrianglesAreClippedWithTheWindingOfTheStrip) {
  // Triangle 1 (1, 2, 3) is odd and crosses x1; drawn as (2, 1, 3) it turns the way triangle 0 turns.
  setSource({{1, 1, 0.5f, kRed}, {1, 3, 0.5f, kRed}, {3, 1, 0.5f, kRed}, {12, 3, 0.5f, kRed}});
  draw(Draw::kTriangleStrip, 2, {0, 1, 2, 3}, 0, 3);
  ASSERT_EQ(device_.calls.size(), 2u);
  const DrawCall& run = device_.calls[0];
  // Triangle 0 has area -2. Triangle 1 before clipping is +11 as (1, 2, 3) and -11 as (2, 1, 3),
  // so a missing swap would flip the sign of the product below.
  const double runArea = signedArea(run.vertices[0], run.vertices[1], run.vertices[2]);
  const DrawCall& fan = device_.calls[1];
  ASSERT_GE(fan.count, 1u);
  for (unsigned int p = 0; p < fan.count; ++p) {
    const double area = signedArea(fan.vertex(p, 0), fan.vertex(p, 1), fan.vertex(p, 2));
    EXPECT_GT(area * runArea, 0.0) << p;
  }
}

TEST_F(DrawingTest, LinesAreDroppedOrClippedOnceOrTwice) {
  setSource({{1, 1, 0.5f, 0xFF000000u}, {2, 2, 0.5f, 0xFF000000u}, {-2, 1, 0.5f, 0xFF000000u},
             {-1, 2, 0.5f, 0xFF000000u}, {-5, 5, 0.5f, 0xFF000000u}, {5, 5, 0.5f, 0xFFFFFFFFu},
             {-5, 4, 0.5f, kRed}, {15, 4, 0.5f, kRed}});
  draw(Draw::kLines, 4, {0, 1, 2, 3, 4, 5, 6, 7}, 0, 7);
  // The run of line 0; line 1 lies left of x0; line 2 is cut once, line 3 at both ends.
  ASSERT_EQ(device_.calls.size(), 3u);
  EXPECT_EQ(device_.calls[0].type, Draw::kLines);
  EXPECT_EQ(device_.calls[0].count, 1u);
  const DrawCall& once = device_.calls[1];
  EXPECT_EQ(once.type, Draw::kLines);
  EXPECT_EQ(once.count, 1u);
  EXPECT_EQ(once.highest, 1u);
  EXPECT_EQ(once.vertex(0, 0).x, 0.0f);
  EXPECT_EQ(once.vertex(0, 0).y, 5.0f);
  // The cut at x = 0 is halfway from black to white: 127.5 in each colour channel, expected as
  // 0x80. Alpha is 255 at both ends and stays so.
  EXPECT_EQ(once.vertex(0, 0).primary, 0xFF808080u);
  EXPECT_EQ(once.vertex(0, 1).x, 5.0f);
  const DrawCall& twice = device_.calls[2];
  // Cutting (-5, 4) to (15, 4) at both sides leaves 0 to 10 and keeps the direction of the line.
  EXPECT_EQ(twice.vertex(0, 0).x, 0.0f);
  EXPECT_EQ(twice.vertex(0, 1).x, 10.0f);
  EXPECT_EQ(twice.vertex(0, 1).y, 4.0f);
}

TEST_F(DrawingTest, PointsOutsideAreDroppedNeverClipped) {
  setSource({{1, 1, 0.5f, kRed}, {-1, 1, 0.5f, kRed}, {2, 2, 0.5f, kRed}});
  draw(Draw::kPoints, 3, {0, 1, 2}, 0, 2);
  // The dropped middle point splits the draw into two runs, starting at points 0 and 2.
  ASSERT_EQ(device_.calls.size(), 2u);
  EXPECT_EQ(device_.calls[0].first, 0u);
  EXPECT_EQ(device_.calls[0].lowest, 0u);
  EXPECT_EQ(device_.calls[0].highest, 0u);
  EXPECT_EQ(device_.calls[1].first, 2u);
  EXPECT_EQ(device_.calls[1].lowest, 2u);
  // One request is for the transformed vertices; a second would mean that an array for clipped
  // pieces had been asked for.
  EXPECT_EQ(device_.vertexArraysAsked, 1);
}

TEST_F(DrawingTest, ADeviceWithoutArraysSkipsTheDrawOrTheClippedPrimitive) {
  setSource({{1, 1, 0.5f, kRed}, {2, 1, 0.5f, kRed}, {1, 2, 0.5f, kRed}, {-1, 1, 0.5f, kRed}});
  // The transformed vertices still have an array here, so triangle 0 is drawn from the original
  // primitives, while triangle 1, which needs new indices for its clipped piece, is left out.
  device_.givesPrimitiveArrays = false;
  draw(Draw::kTriangles, 2, {0, 1, 2, 3, 1, 2}, 0, 3);
  ASSERT_EQ(device_.calls.size(), 1u);
  EXPECT_EQ(device_.calls[0].count, 1u);
  device_.calls.clear();
  // Without a vertex array there is nowhere to put the transformed vertices, so even the triangle
  // inside the box is not drawn.
  device_.givesVertexArrays = false;
  draw(Draw::kTriangles, 2, {0, 1, 2, 3, 1, 2}, 0, 3);
  EXPECT_TRUE(device_.calls.empty());
}

TEST_F(DrawingTest, IndicesBeyondTheDrawnVerticesDrawNothing) {
  setSource({{1, 1, 0.5f, kRed}, {2, 1, 0.5f, kRed}, {-1, 2, 0.5f, kRed}, {2, 2, 0.5f, kRed}});
  // Vertex 3 exists in the source but lies past the last vertex of this draw, so it has not been
  // transformed.
  draw(Draw::kTriangles, 1, {0, 1, 3}, 0, 2);
  EXPECT_TRUE(device_.calls.empty());
  // Here the indices are fine, but the range runs to vertex 7 and the source holds four.
  draw(Draw::kTriangles, 1, {0, 1, 2}, 0, 7);
  EXPECT_TRUE(device_.calls.empty());
}

// A plain comparison treats -0.0f as equal to 0 and would call it inside, so the expected left,
// top and near bits depend on the sign itself. Values exactly on the right, bottom and far bounds
// count as inside. With w = 1 the box edges are the limits themselves, and the last case shows
// that bits from several planes combine.
TEST_F(DrawingTest, ClipCodesCountNegativeZeroAsOutside) {
  const Maths::Box2<float> box{0.0f, 0.0f, 1.0f, 1.0f};
  struct Case {
    Draw::ClipVertex vertex;
    uint32_t code;
  } cases[] = {
      {{0.0f, 0.5f, 0.5f, 1.0f, 0}, 0},
      {{-0.0f, 0.5f, 0.5f, 1.0f, 0}, Draw::kClipLeft},
      {{1.0f, 1.0f, 1.0f, 1.0f, 0}, 0},
      {{1.5f, 0.5f, 0.5f, 1.0f, 0}, Draw::kClipRight},
      {{0.5f, -0.0f, 0.5f, 1.0f, 0}, Draw::kClipTop},
      {{0.5f, 2.0f, 0.5f, 1.0f, 0}, Draw::kClipBottom},
      {{0.5f, 0.5f, -0.0f, 1.0f, 0}, Draw::kClipNear},
      {{0.5f, 0.5f, 0.0f, 1.0f, 0}, 0},
      {{0.5f, 0.5f, 1.5f, 1.0f, 0}, Draw::kClipFar},
      {{-1.0f, 3.0f, -1.0f, 1.0f, 0}, Draw::kClipLeft | Draw::kClipBottom | Draw::kClipNear},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Draw::GenericPipeline::clipCode(c.vertex, box), c.code)
        << c.vertex.x << " " << c.vertex.y << " " << c.vertex.z;
  }
}

// Each case has w = 2, so (4, 6) becomes (2, 3) and the reciprocal is 0.5. Depths just below 0 or
// just above 1 after the division are pulled back to the bound, while 1 / 2 stays 0.5.
TEST_F(DrawingTest, ProjectionClampsDepthToZeroAndOne) {
  const struct {
    float z;
    float projected;
  } cases[] = {{-1e-7f, 0.0f}, {-0.0f, 0.0f}, {1.0000001f * 2.0f, 1.0f}, {1.0f, 0.5f}};
  for (const auto& c : cases) {
    Draw::TLVertex out{};
    Draw::GenericPipeline::project({4.0f, 6.0f, c.z, 2.0f, Draw::kClipMade}, out);
    EXPECT_EQ(out.z, c.projected) << c.z;
    // Negative zero compares equal to zero, so the check above cannot tell them apart.
    EXPECT_FALSE(std::signbit(out.z));
    EXPECT_EQ(out.x, 2.0f);
    EXPECT_EQ(out.y, 3.0f);
    EXPECT_EQ(out.rhw, 0.5f);
  }
}

// Keeps formatted messages in memory so that a test can search their text; each is cut to fit the
// buffer of 1024 characters.
class LinesOfLog : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char* format, va_list args) override {
    char text[1024];
    vsnprintf(text, sizeof text, format, args);
    lines.push_back(text);
  }
  std::vector<std::string> lines;
};

TEST_F(DrawingTest, ABitWithoutAPlaneIsAClippingBotch) {
  // The log is shared by the whole process, so the old logger is kept and put back before the
  // assertions, one of which can leave the test early.
  Utils::Ref<Utils::Logger> saved = Utils::Log::theLog()->logger(Utils::MessageClass::Error);
  Utils::Ref<LinesOfLog> log(new LinesOfLog);
  Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, log);
  const Maths::Vec4<float> plane = pipeline_.findClipPlane(0x40);
  const Maths::Vec4<float> right = pipeline_.findClipPlane(Draw::kClipRight);
  Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, saved);
  EXPECT_EQ(plane.x + plane.y + plane.z + plane.w, 0.0f);
  // The right plane's offset is the box's right edge, 10, negated.
  EXPECT_EQ(right.w, -10.0f);
  // Two lookups but one line: the valid bit must log nothing.
  ASSERT_EQ(log->lines.size(), 1u);
  EXPECT_NE(log->lines[0].find("clipping botch"), std::string::npos);
  EXPECT_NE(log->lines[0].find("t & l"), std::string::npos);
}

}  // namespace
}  // namespace JTandLTest
