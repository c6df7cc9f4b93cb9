/*
 * Checks how many indices a given number of primitives takes for each listed kind and, by
 * including the interface headers together, that they compile side by side.
 */
#include "jdraw/driver_types.h"

#include <gtest/gtest.h>

// The interface headers build together with the values they carry.
#include "jdraw/display_device.h"
#include "jdraw/display_driver.h"
#include "jdraw/input_driver.h"
#include "jdraw/managed_texture.h"
#include "jdraw/pool_managed.h"
#include "jdraw/simple_dynamic_model.h"
#include "jdraw/simple_light.h"
#include "jdraw/simple_light_list.h"
#include "jdraw/simple_material.h"
#include "jdraw/simple_model.h"
#include "jdraw/simple_primitive_array.h"
#include "jdraw/simple_shader.h"
#include "jdraw/simple_vertex_array.h"
#include "jdraw/tandl_pipeline.h"

namespace {

TEST(DriverTypesTest, IndexCountsOfEveryPrimitiveKind) {
  struct Case {
    unsigned int type;
    unsigned int indicesForFive;
  };
  // For five primitives, separate ones need 5 times their corners, such as 15 for triangles. A
  // line strip needs 5 + 1, a triangle strip or fan 5 + 2, and a quad strip 2 * 5 + 2 = 12.
  // Particles use no indices.
  const Case cases[] = {{Draw::kPoints, 5},       {Draw::kLines, 10},         {Draw::kTriangles, 15},
                        {Draw::kQuads, 20},       {Draw::kLineStrip, 6},      {Draw::kTriangleStrip, 7},
                        {Draw::kTriangleFan, 7},  {Draw::kQuadStrip, 12},     {Draw::kParticles, 0}};
  for (const Case& test : cases) EXPECT_EQ(Draw::indexCount(test.type, 5), test.indicesForFive) << test.type;
}

}  // namespace
