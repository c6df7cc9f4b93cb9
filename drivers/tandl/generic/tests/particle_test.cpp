/*
 * Draws particle records through the pipeline and checks the camera-facing quads that reach the
 * device. Each record holds a position, size, angle, colour and two texture pairs, and should
 * become four corners and two triangles. The tests cover the corner geometry, draws that start at
 * a later record, draws that must be refused, and a turned view. Records must be set before the
 * draw helper is called.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "jtandl/generic_pipeline.h"
#include "pipeline_fixture.h"

namespace JTandLTest {
namespace {

// Position, size and angle, primary colour and two texture pairs.
constexpr unsigned int kParticleFormat = 0x909;

struct Particle {
  float x, y, z, size, angle;
  uint32_t color;
};

class ParticleTest : public ::testing::Test {
 protected:
  // The box is wide enough that no quad in these tests needs clipping.
  void SetUp() override { pipeline_.setClip({-100.0f, -100.0f, 100.0f, 100.0f}); }

  void setParticles(const std::vector<Particle>& particles) {
    records_ = new MemoryVertexArray(kParticleFormat, static_cast<unsigned int>(particles.size()));
    const Draw::CompiledFVF& f = records_->layout();
    for (unsigned int i = 0; i < particles.size(); ++i) {
      void* r = records_->vertex(i);
      f.getCoord(r) = {particles[i].x, particles[i].y, particles[i].z};
      f.getBlend(r, 0) = particles[i].size;
      f.getBlend(r, 1) = particles[i].angle;
      f.getPrimaryColor(r) = particles[i].color;
      // The two pairs are opposite corners of the texture rectangle; the quad's other two corners
      // mix their coordinates.
      f.getTexCoord(r, 0) = {0.25f, 0.5f};
      f.getTexCoord(r, 1) = {0.75f, 1.0f};
    }
  }

  // The records to draw come from the inclusive range first to last. The primitive array carries
  // no indices, and its count is normally 0.
  void draw(unsigned int first, unsigned int last, unsigned int count = 0) {
    MemoryPrimitiveArray particles(Draw::kParticles, count, {});
    pipeline_.drawUntransformedPrimitives(&particles, records_.get(), nullptr, nullptr, nullptr, first, last);
  }

  RecordingDevice device_;
  Draw::GenericWorkspace workspace_;
  TestPipeline pipeline_{&device_, &workspace_};
  Utils::Ref<MemoryVertexArray> records_;
};

TEST_F(ParticleTest, ParticlesBecomeTwoTrianglesOverFourTurnedCorners) {
  const float angle = 0.5f;
  setParticles({{5, 6, 0.5f, 1, 0, 0xFF112233u}, {-3, 2, 0.25f, 2, angle, 0xFF445566u}});
  draw(0, 1);
  ASSERT_EQ(device_.calls.size(), 1u);
  const DrawCall& call = device_.calls[0];
  EXPECT_EQ(call.type, Draw::kTriangles);
  EXPECT_EQ(call.count, 4u);
  EXPECT_EQ(call.lowest, 0u);
  EXPECT_EQ(call.highest, 7u);
  // With base b the quad is (b + 3, b + 2, b + 1) and (b + 3, b + 1, b); the second particle has b
  // = 4.
  EXPECT_EQ(call.indices, (std::vector<unsigned short>{3, 2, 1, 3, 1, 0, 7, 6, 5, 7, 5, 4}));

  // With the identity view the billboard's side is -x and its up +y.
  const float unit[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  const float texture[4][2] = {{0.75f, 0.5f}, {0.75f, 1.0f}, {0.25f, 1.0f}, {0.25f, 0.5f}};
  const struct {
    float x, y, z, size, angle;
    uint32_t color;
  } expected[2] = {{5, 6, 0.5f, 1, 0, 0xFF112233u}, {-3, 2, 0.25f, 2, angle, 0xFF445566u}};
  for (unsigned int k = 0; k < 2; ++k) {
    const float c = std::cos(expected[k].angle), s = std::sin(expected[k].angle);
    for (unsigned int j = 0; j < 4; ++j) {
      const Draw::TLVertex& v = call.vertices[4 * k + j];
      // Turns the unit corner by the angle, then scales it. Corner 0 of the first particle has
      // along = -1 and up = -1, so it lands at (5 + 1, 6 - 1) = (6, 5).
      const float along = expected[k].size * (unit[j][0] * c + unit[j][1] * s);
      const float up = expected[k].size * (-unit[j][0] * s + unit[j][1] * c);
      EXPECT_NEAR(v.x, expected[k].x - along, 1e-5f) << k << " " << j;
      EXPECT_NEAR(v.y, expected[k].y + up, 1e-5f) << k << " " << j;
      EXPECT_NEAR(v.z, expected[k].z, 1e-6f);
      EXPECT_EQ(v.primary, expected[k].color);
      EXPECT_EQ(v.u, texture[j][0]);
      EXPECT_EQ(v.v, texture[j][1]);
    }
  }
}

TEST_F(ParticleTest, ADrawFromALaterFirstIndexExpandsThoseRecords) {
  setParticles({{1, 1, 0.5f, 1, 0, 1}, {2, 2, 0.5f, 1, 0, 2}, {3, 3, 0.5f, 1, 0, 3}, {4, 4, 0.5f, 1, 0, 4}});
  draw(1, 2);
  ASSERT_EQ(device_.calls.size(), 1u);
  const DrawCall& call = device_.calls[0];
  EXPECT_EQ(call.count, 4u);
  // Output vertices are numbered from 0 whatever the first record is: two records fill 0 to 7.
  EXPECT_EQ(call.highest, 7u);
  EXPECT_EQ(call.vertices[0].primary, 2u);
  EXPECT_EQ(call.vertices[4].primary, 3u);
  // Vertex 6 is corner 2 of the record at x = 3; at size 1 and angle 0 it sits one unit to the
  // left.
  EXPECT_NEAR(call.vertices[6].x, 2.0f, 1e-6f);
}

TEST_F(ParticleTest, AParticleArrayWithACountMakesNoDeviceCall) {
  setParticles({{1, 1, 0.5f, 1, 0, 1}});
  draw(0, 0, 1);
  EXPECT_TRUE(device_.calls.empty());
  // The draw must be turned down before any array is requested, not merely left undrawn.
  EXPECT_EQ(device_.vertexArraysAsked, 0);
  EXPECT_EQ(device_.primitiveArraysAsked, 0);
  draw(0, 3);
  EXPECT_TRUE(device_.calls.empty()) << "records beyond the array";
}

TEST_F(ParticleTest, TheBillboardFacesATurnedCamera) {
  // A view turned a quarter about y.
  Maths::Matrix4f view;
  view.setIdentity();
  // Points are row vectors, so this row sends world x to view z with its sign changed.
  view[0] = {0, 0, -1, 0};
  view[2] = {1, 0, 0, 0};
  view.setflags(Maths::kRotated);
  const unsigned short handle = pipeline_.maths()->allocMatrix();
  pipeline_.maths()->setMatrix(view);
  pipeline_.maths()->storeMatrix(handle);
  pipeline_.setMatrix(handle, Draw::kViewMatrix);
  // View z is minus world x: the corners of a particle at world x = -0.5 lie in the plane facing the camera.
  setParticles({{-0.5f, 0, 0, 1, 0.3f, 1}});
  draw(0, 0);
  ASSERT_EQ(device_.calls.size(), 1u);
  // The particle's own angle of 0.3 turns the corners within the facing plane, so their depth
  // stays 0.5.
  for (unsigned int j = 0; j < 4; ++j) EXPECT_NEAR(device_.calls[0].vertices[j].z, 0.5f, 1e-6f) << j;
}

}  // namespace
}  // namespace JTandLTest
