#include <gtest/gtest.h>

#include <limits>

#include "render_queue.h"

namespace DrawTest {
namespace {

TEST(RenderQueueTest, TheBucketOfAProjectedCentre) {
  struct Case {
    float z, w;
    unsigned int outcode;
    unsigned int bucket;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0.5f, 1, 0, 15},                  // 16 - 1
      {3.0f / 32, 1, 0, 2},              // 3 - 1
      {2.5f / 32, 1, 0, 1},              // 2.5 rounds to 2, halves to even
      {3.5f / 32, 1, 0, 3},              // 3.5 rounds to 4
      {0, 1, 0, 0},                      // -1 clamped
      {1, 1, 0, 31},                     // 32 - 1
      {2, 1, 0, 31},                     // clamped
      {0.5f, 1, 0x20, 31},               // beyond the far plane
      {0.5f, 1, 0x10, 0},                // before the near plane
      {0.5f, 1, 0x30, 31},               // both: the far plane decides
      {0, 0, 0, 0},                      // z / w = NaN: no depth
      {nan, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.z << " / " << c.w << " outcode " << c.outcode);
    EXPECT_EQ(Draw::RenderQueue::bucketOf(Maths::Vec4<float>(0, 0, c.z, c.w), c.outcode), c.bucket);
  }
}

}  // namespace
}  // namespace DrawTest
