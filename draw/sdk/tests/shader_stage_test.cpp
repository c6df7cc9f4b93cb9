/*
 * Checks the values that the ShaderStage constructors and copying give, with one helper comparing
 * all six fields. A State number is a bit position in states.
 */
#include "jdraw/shader_stage.h"

#include <gtest/gtest.h>

namespace {

using Draw::ShaderStage;

// The address of a static gives a non-null pointer that stays the same between calls. It may be
// compared but not dereferenced.
Draw::Texture* someTexture() {
  static int texture;
  return reinterpret_cast<Draw::Texture*>(&texture);
}

void expectStage(const ShaderStage& stage, bool isDefault, uint32_t states, const void* texture, uint32_t first,
                 uint32_t second, uint32_t third = 0) {
  EXPECT_EQ(stage.isDefault, isDefault);
  EXPECT_EQ(stage.states, states);
  EXPECT_EQ(stage.texture, texture);
  EXPECT_EQ(stage.first, first);
  EXPECT_EQ(stage.second, second);
  EXPECT_EQ(stage.third, third);
}

TEST(ShaderStageTest, TheThreeConstructorsGiveTheirStages) {
  expectStage(ShaderStage(), true, 1, nullptr, 1, 0);
  expectStage(ShaderStage(someTexture()), false, 3, someTexture(), 1, 0);
  // State 6 becomes bit 6, so states is 1 << 6 = 0x40.
  expectStage(ShaderStage(ShaderStage::State(6), someTexture(), 1, 7), false, 0x40, someTexture(), 1, 7);
  expectStage(ShaderStage(ShaderStage::State(0), nullptr, 1, 0), false, 1, nullptr, 1, 0);
}

TEST(ShaderStageTest, AssignmentCopiesEveryField) {
  ShaderStage stage(ShaderStage::State(1), someTexture(), 1, 1);
  stage.third = 3;
  ShaderStage copy;
  copy = stage;
  expectStage(copy, false, 2, someTexture(), 1, 1, 3);
  expectStage(ShaderStage(stage), false, 2, someTexture(), 1, 1, 3);
}

}  // namespace
