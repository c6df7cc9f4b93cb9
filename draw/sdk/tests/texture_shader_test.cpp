/*
 * Checks textures, texture buffers and shaders made by a renderer on the recording driver. Texture
 * tests follow the lock count, which the window consults before it resizes, and the filling of
 * lower levels from one pixmap. Shader tests edit stages and compare both the stage read back and
 * the call sent to the device. The fixture creates the renderer in SetUp, and a test that counts
 * calls takes its mark after making its objects.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "jdraw/buffer.h"
#include "jdraw/shader.h"
#include "jdraw/texture.h"
#include "renderer_fixture.h"
#include "shader_impl.h"

namespace DrawTest {
namespace {

// Filled pixmaps hold this value in every pixel, so halving one gives the same value again. Its
// four bytes differ, which would expose swapped channels.
const uint32_t kPixel = 0x11223344u;

class TextureShaderTest : public RendererFixture {
 protected:
  // The base fixture is set up first because create() relies on it. A fatal failure in SetUp makes
  // GoogleTest skip the test body.
  void SetUp() override {
    RendererFixture::SetUp();
    ASSERT_NE(create(), nullptr);
  }

  Utils::Ref<Draw::Texture> texture(unsigned int levels, Image::Format::Type type = Image::Format::Rgba8888) {
    return renderer_->createTexture(levels, Image::Format::create(type), Draw::kColorMap);
  }

  static Utils::Ref<Image::Pixmap> filled(unsigned int width, unsigned int height) {
    Utils::Ref<Image::Pixmap> pixmap(new Image::Pixmap(width, height, Image::Format::create(Image::Format::Rgba8888)));
    for (unsigned int y = 0; y < height; ++y) {
      // Rows are reached through the stride, in bytes, since a row may be longer than its pixels
      // need.
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<char*>(pixmap->data()) + y * pixmap->stride());
      for (unsigned int x = 0; x < width; ++x) row[x] = kPixel;
    }
    return pixmap;
  }

  // The first pixel of a level, read through a lock of its own.
  static uint32_t firstPixel(Draw::Texture* texture, unsigned int level) {
    Image::Pixmap* pixels = texture->lockLevel(level);
    uint32_t value = 0;
    std::memcpy(&value, pixels->data(), sizeof value);
    texture->unlockLevel(level);
    return value;
  }
};

// The window's resize() serves as the probe for the lock count: it returns kLocked and keeps its
// size while a level is locked, and 0 once none is.
TEST_F(TextureShaderTest, LockCountFollowsLocksAndKeepsTheWindowFromResizing) {
  Utils::Ref<Draw::Texture> made = texture(3);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->levels(), 3);
  EXPECT_EQ(made->levelCount(), 3u);
  Draw::Buffer* window = renderer_->windowBuffer();
  ASSERT_NE(made->lockLevel(2), nullptr);
  EXPECT_EQ(made->lockLevel(2), nullptr) << "a locked level is refused";
  EXPECT_EQ(window->resize(320, 240), Draw::Buffer::kLocked);
  EXPECT_EQ(window->size().x, 640.0f);
  made->unlockLevel(2);
  // Surplus on purpose. With the count held at zero, the lock and unlock of level 1 end at zero
  // again and the resize goes through.
  made->unlockLevel(2);
  ASSERT_NE(made->lockLevel(1), nullptr) << "an extra unlock did not push the count below zero";
  made->unlockLevel(1);
  EXPECT_EQ(window->resize(320, 240), 0u);
  // Bit n of the mask refuses level n, so 0x1 refuses level 0.
  script().refusedLevels = 0x1;
  EXPECT_EQ(made->lockLevel(0), nullptr);
  EXPECT_EQ(window->resize(640, 480), 0u) << "a refused lock is not counted";
}

// The priority starts at 0, so the first call changes nothing and the repeated 2 is dropped: four
// calls send two.
TEST_F(TextureShaderTest, PriorityReachesTheDeviceOnlyWhenItChanges) {
  Utils::Ref<Draw::Texture> made = texture(1);
  const size_t start = mark();
  made->setPriority(0);
  made->setPriority(2);
  made->setPriority(2);
  made->setPriority(1);
  EXPECT_EQ(callsSince(start), (std::vector<std::string>{"texture1.setPriority(2)", "texture1.setPriority(1)"}));
}

TEST_F(TextureShaderTest, RequestLevelsAndReadTopLevelGoToTheDisplayTexture) {
  Utils::Ref<Draw::Texture> made = texture(2);
  EXPECT_EQ(made->requestLevels(1), 0);
  // Two levels were requested and levels() still gives 3, so the answer isn't the number passed to
  // createTexture.
  EXPECT_EQ(made->levels(), 3);
  EXPECT_EQ(made->requestLevels(100), 2);
  Utils::Ref<Image::Pixmap> top = made->readTopLevel();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->width(), 4u);
}

TEST_F(TextureShaderTest, SetLevelsAtLevelZeroCopiesThatLevelOnly) {
  Utils::Ref<Draw::Texture> made = texture(3);
  const size_t start = mark();
  made->setLevels(0, filled(1, 1).get());
  EXPECT_EQ(callsSince(start), (std::vector<std::string>{"texture1.lockLevel(0)", "texture1.unlockLevel(0)"}));
  EXPECT_EQ(firstPixel(made.get(), 0), kPixel);
  // Level 1 must not have received the pixel, as level 0 is the lowest and nothing is derived from
  // it.
  EXPECT_NE(firstPixel(made.get(), 1), kPixel);
}

struct SourceCase {
  unsigned int width;
  unsigned int height;
  // Bit n refuses the lock of level n.
  unsigned int refused;
};

class SetLevelsTest : public TextureShaderTest, public ::testing::WithParamInterface<SourceCase> {};

// The pixmap is for level 3 and is halved on the way down, so 8 by 8 becomes 4 by 4, 2 by 2 and 1
// by 1. A refused level must not break that chain: with 0xE levels 3, 2 and 1 refuse, and level 0
// must still be filled.
TEST_P(SetLevelsTest, FillsEveryLowerLevelAroundLevelsThatRefuseToLock) {
  const SourceCase source = GetParam();
  Utils::Ref<Draw::Texture> made = texture(4);
  script().refusedLevels = source.refused;
  made->setLevels(3, filled(source.width, source.height).get());
  // Refusals end here because firstPixel takes locks of its own.
  script().refusedLevels = 0;
  for (unsigned int level = 0; level <= 3; ++level) {
    // For the mask 0x6 this is true for levels 1 and 2, so levels 0 and 3 must hold the pixel and
    // the other two must not.
    const bool refused = (source.refused >> level) & 1;
    EXPECT_EQ(firstPixel(made.get(), level) == kPixel, !refused) << "level " << level;
  }
  EXPECT_EQ(renderer_->windowBuffer()->resize(640, 480), 0u) << "setLevels leaves the lock count alone";
}

// A refused top level leaves the given pixmap as the source, so a thin one is halved down to one pixel.
INSTANTIATE_TEST_SUITE_P(SquareAndThin, SetLevelsTest,
                         ::testing::Values(SourceCase{8, 8, 0}, SourceCase{8, 8, 0x6}, SourceCase{8, 1, 0xE},
                                           SourceCase{1, 8, 0xC}, SourceCase{1, 1, 0x4}));

TEST_F(TextureShaderTest, TextureBufferHandsOutItsTexture) {
  Draw::Texture* shown = nullptr;
  Utils::Ref<Draw::Buffer> buffer = renderer_->createTextureBuffer(64, 32, 0, &shown);
  ASSERT_NE(buffer, nullptr);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(buffer->size().x, 64.0f);
  EXPECT_EQ(buffer->size().y, 32.0f);
  // The starting clear colour is opaque black.
  EXPECT_EQ(buffer->clearColor(), 0xFF000000u);
  EXPECT_EQ(shown->renderer(), renderer_.get());
  bool aspect = false;
  EXPECT_EQ(buffer->viewport(aspect).x1, 64.0f);
  Utils::Ref<Draw::Shader> shader = renderer_->createShaderWithTexture(shown);
  shader->setStage(0, Draw::ShaderStage(Draw::ShaderStage::State(0), shown, 6, 7));
  EXPECT_EQ(shader->renderer(), renderer_.get());
}

TEST_F(TextureShaderTest, ShaderStartsWithThreeFeaturesAndStageZeroOfItsTexture) {
  Utils::Ref<Draw::Texture> made = texture(1);
  const size_t start = mark();
  Utils::Ref<Draw::Shader> shader = renderer_->createShaderWithTexture(made.get());
  EXPECT_EQ(operationsSince(start),
            (std::vector<std::string>{"device1.createShader()", "shader1.enableState(0)", "shader1.enableState(1)",
                                      "shader1.enableState(2)",
                                      "shader1.setStage(0, set, texture1, 0x3, 1, 0, 0)"}));
  Draw::ShaderStage stage;
  shader->getStage(0, stage);
  EXPECT_EQ(stage.texture, made.get());
  EXPECT_EQ(shader->stageCount(), 1);
}

TEST_F(TextureShaderTest, StageEditsKeepTheTexture) {
  Utils::Ref<Draw::Texture> made = texture(1);
  Utils::Ref<Draw::Shader> shader = renderer_->createShaderWithTexture(made.get());
  shader->setStageState(0, Draw::ShaderStage::State(4));
  shader->clearStageState(0, Draw::ShaderStage::State(0));
  shader->setStageValue(0, 9);
  Draw::ShaderStage stage;
  shader->getStage(0, stage);
  EXPECT_EQ(stage.texture, made.get());
  // The stage starts at 0x3, bits 0 and 1. Setting state 4 adds 0x10 and clearing state 0 takes
  // 0x1 away, which leaves 0x12.
  EXPECT_EQ(stage.states, 0x12u);
  EXPECT_EQ(stage.third, 9u);
  EXPECT_EQ(Recorder::theRecorder().calls().back(), "shader1.setStage(0, set, texture1, 0x12, 1, 0, 9)");
}

TEST_F(TextureShaderTest, StagesNeverSetAreEmptyAndStagesWithoutTextureSendNull) {
  Utils::Ref<Draw::Shader> shader = renderer_->createShader();
  // Filled with other values first, so that getStage has to overwrite them to pass.
  Draw::ShaderStage stage(Draw::ShaderStage::State(1), nullptr, 5, 5);
  shader->getStage(3, stage);
  EXPECT_TRUE(stage.isDefault);
  EXPECT_EQ(stage.states, 1u);
  EXPECT_EQ(stage.texture, nullptr);
  shader->setStage(0, Draw::ShaderStage(Draw::ShaderStage::State(0), nullptr, 6, 7));
  EXPECT_EQ(Recorder::theRecorder().calls().back(), "shader1.setStage(0, set, null, 0x1, 6, 7, 0)");
  // Reading stage 3 above did not add stages to the count.
  EXPECT_EQ(shader->stageCount(), 1);
}

// The steps share one shader, so each begins with the flag the last one left. A stage at index 0
// with state 0 decides the flag afresh from its texture's format and its values; a stage at index
// 1, or one with state 1 alone, leaves it as it was.
TEST_F(TextureShaderTest, TranslucencyFollowsStageZeroOfStateZero) {
  Utils::Ref<Draw::Texture> alpha = texture(1, Image::Format::Rgba8888);
  Utils::Ref<Draw::Texture> opaque = texture(1, Image::Format::Rgb888);
  Utils::Ref<Draw::Shader> shader = renderer_->createShader();
  const auto* impl = static_cast<const Draw::ShaderImpl*>(shader.get());
  // The three features enabled at the start are bits 0, 1 and 2.
  EXPECT_EQ(impl->flags(), 0x7u);
  using State = Draw::ShaderStage::State;
  struct Step {
    unsigned int index;
    Draw::ShaderStage stage;
    bool translucent;
  };
  const Step steps[] = {
      {0, Draw::ShaderStage(State(0), alpha.get(), 6, 7), true},
      {0, Draw::ShaderStage(State(0), alpha.get(), 1, 0), false},
      {0, Draw::ShaderStage(State(0), opaque.get(), 6, 7), false},
      {0, Draw::ShaderStage(State(3), opaque.get(), 6, 7), false},
      {0, Draw::ShaderStage(State(0), alpha.get(), 6, 7), true},
      {1, Draw::ShaderStage(State(0), alpha.get(), 1, 0), true},
      {0, Draw::ShaderStage(State(1), opaque.get(), 1, 1), true},
      {0, Draw::ShaderStage(opaque.get()), false},
  };
  for (const Step& step : steps) {
    shader->setStage(step.index, step.stage);
    EXPECT_EQ((impl->flags() & Draw::ShaderImpl::kTranslucent) != 0, step.translucent)
        << "stage " << step.index << " first " << step.stage.first;
  }
  Draw::ShaderStage withAlphaState(opaque.get());
  // Bits 0 and 3: state 0 makes the stage count, and state 3 makes it translucent although its
  // texture has no alpha.
  withAlphaState.states = 0x9;
  withAlphaState.first = 2;
  shader->setStage(0, withAlphaState);
  EXPECT_NE(impl->flags() & Draw::ShaderImpl::kTranslucent, 0u) << "state 3 counts as alpha";
  shader->disable(1);
  // Disabling feature 1 clears bit 1, so 0x7 becomes 0x5.
  EXPECT_EQ(impl->flags() & 0x7u, 0x5u);
}

}  // namespace
}  // namespace DrawTest
