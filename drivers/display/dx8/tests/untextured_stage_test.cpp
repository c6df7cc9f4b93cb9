// Stages that have no texture to show, drawn as the world draws them through jdraw's renderer: after a
// textured model, a stage without a texture, with a texture not yet filled, or with one that gets no video
// memory reads white, so the model shows its lit vertex colour; a class-2 texture, whose levels go with a reset,
// reads white until it is filled again and then shows its own texel, never its neighbour's.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dx8_fixture.h"
#include "jdraw/buffer.h"
#include "jdraw/light.h"
#include "jdraw/model.h"
#include "jdraw/renderer.h"
#include "jdraw/shader.h"
#include "jdraw/texture.h"
#include "jdraw/vertex_array.h"
#include "jkit_testing/front_buffer.h"

namespace DX8Testing {
namespace {

// Position, normal, diffuse colour, one texture pair.
constexpr unsigned int kLitFormat = 0x541;
constexpr float kDepth = 10.0f;
constexpr unsigned int kVertexColor = 0xFFE0C0A0;
constexpr float kLight[3] = {0.9f, 0.8f, 0.7f};
constexpr unsigned int kNeighbourTexel = 0xFFFF2010, kOwnTexel = 0xFF3060F0;
constexpr float kLeftX = -4, kRightX = 4;

struct LitVertex {
  float x, y, z, nx, ny, nz;
  uint32_t color;
  float u, v;
};

int channel(unsigned int color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

// The directional light comes from (0.5, 0, 1) onto normals facing the camera: its cosine is 1 / sqrt(1.25).
// The vertex colour is the diffuse material; the ambient light is black. The texel modulates the lit colour.
unsigned int litColor(unsigned int texel) {
  const double cosine = 1 / std::sqrt(1.25);
  unsigned int out = 0xFF000000;
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    const double lit = std::min(255.0, channel(kVertexColor, shift) * kLight[c] * cosine);
    out |= static_cast<unsigned int>(std::lround(lit * channel(texel, shift) / 255)) << shift;
  }
  return out;
}

class UntexturedStageTest : public DX8Test {
 protected:
  void SetUp() override {
    DX8Test::SetUp();
    unsetenv("JDRAW_DISPLAY_DRIVER");
    renderer_ = Draw::Renderer::create(nullptr, "DX8 untextured", nullptr, kWidth, kHeight, 32, false);
    ASSERT_TRUE(renderer_);
    light_ = renderer_->createLight(Draw::kDirectionalLight);
    light_->setColor({kLight[0], kLight[1], kLight[2]});
    light_->setDirection({0.5f, 0, 1});
    light_->setEnabled(true);
    lights_ = renderer_->createLightList();
    lights_->add(light_.get());
    left_ = quad(kLeftX);
    right_ = quad(kRightX);
    neighbour_ = texel(kNeighbourTexel);
    neighbourShader_ = shaderOf(neighbour_.get());
  }

  void TearDown() override {
    left_ = right_ = nullptr;
    neighbourShader_ = nullptr;
    neighbour_ = nullptr;
    lights_ = nullptr;
    light_ = nullptr;
    renderer_ = nullptr;
    DX8Test::TearDown();
  }

  Utils::Ref<Draw::Texture> texel(unsigned int color) {
    Utils::Ref<Draw::Texture> texture =
        renderer_->createTexture(1, Image::Format::create(Image::Format::Bgra8888), Draw::kColorMap);
    if (texture) fill(texture.get(), color);
    return texture;
  }

  static void fill(Draw::Texture* texture, unsigned int color) {
    Image::Pixmap* pixels = texture->lockLevel(0);
    ASSERT_NE(pixels, nullptr);
    pixels->format()->setPixel(0, 0, Maths::Color4b(color), pixels);
    texture->unlockLevel(0);
  }

  // An opaque stage, as the world sets up a surface's colour stage (its texture may be null).
  Utils::Ref<Draw::Shader> shaderOf(Draw::Texture* texture) {
    Utils::Ref<Draw::Shader> shader = renderer_->createShader();
    shader->setStage(0, Draw::ShaderStage(static_cast<Draw::ShaderStage::State>(0), texture, 1, 0));
    return shader;
  }

  // A quad of 4 x 4 units facing the camera at x, centred at the depth.
  Utils::Ref<Draw::Model> quad(float x) {
    std::vector<LitVertex> vertices;
    for (auto [sx, sy] : {std::pair{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}}) {
      vertices.push_back({x + 2 * sx, 2 * sy, kDepth, 0, 0, -1, kVertexColor, (sx + 1) / 2, (1 - sy) / 2});
    }
    Utils::Ref<Draw::VertexArray> array = renderer_->createVertexArray(kLitFormat, 4);
    std::memcpy(array->lock(Draw::VertexArray::kRewrite), vertices.data(), sizeof(LitVertex) * 4);
    array->unlock();
    Utils::Ref<Draw::Model> model = renderer_->createModel(array.get(), Draw::kTriangleStrip, 2);
    unsigned short* indices = model->lock(0, 0);
    for (unsigned short i = 0; i < 4; ++i) indices[i] = i;
    model->unlock();
    return model;
  }

  // The neighbour's model on the left first, then the right one with the shader under test.
  std::vector<unsigned char> drawFrame(Draw::Shader* right) {
    Maths::Matrix4f identity;
    identity.setIdentity();
    renderer_->setMatrix(Draw::kViewMatrix, identity);
    renderer_->setMatrix(Draw::kModelMatrix, identity);
    renderer_->setPerspective(Maths::Box2<float>(-1, -1, 1, 1), 1, 100);
    renderer_->windowBuffer()->setClearColor(0xFF000000);
    renderer_->clear(Draw::kClearTarget | Draw::kClearDepth);
    renderer_->setLightingOptions(Draw::kDiffuseFromVertex);
    renderer_->setAmbient(Maths::Vec3<float>(0, 0, 0));
    EXPECT_EQ(renderer_->drawModel(left_.get(), neighbourShader_.get(), nullptr, lights_.get(), nullptr), 0u);
    EXPECT_EQ(renderer_->drawModel(right_.get(), right, nullptr, lights_.get(), nullptr), 0u);
    renderer_->flush();
    renderer_->swap();
    return JkitTesting::readFrontBuffer(D3D8Test::newestDevice(), kWidth, kHeight);
  }

  void expectAt(const std::vector<unsigned char>& frame, float x, unsigned int color, const char* what) {
    Maths::Vec4<float> window;
    unsigned int outcode = 0;
    renderer_->project(Maths::Vec3<float>(x, 0, kDepth), window, outcode);
    const auto px = static_cast<unsigned int>(window.x / window.w), py = static_cast<unsigned int>(window.y / window.w);
    SCOPED_TRACE(::testing::Message() << what << " at pixel " << px << ", " << py);
    ASSERT_EQ(frame.size(), kWidth * kHeight * 4u);
    ASSERT_LT(px, kWidth);
    ASSERT_LT(py, kHeight);
    const unsigned char* p = &frame[(py * kWidth + px) * 4];
    EXPECT_NEAR(p[2], channel(color, 16), 2);
    EXPECT_NEAR(p[1], channel(color, 8), 2);
    EXPECT_NEAR(p[0], channel(color, 0), 2);
  }

  Utils::Ref<Draw::Renderer> renderer_;
  Utils::Ref<Draw::Light> light_;
  Utils::Ref<Draw::LightList> lights_;
  Utils::Ref<Draw::Model> left_, right_;
  Utils::Ref<Draw::Texture> neighbour_;
  Utils::Ref<Draw::Shader> neighbourShader_;
};

TEST_F(UntexturedStageTest, AStageWithNothingToShowReadsWhiteAfterATexturedModel) {
  enum class Kind { NoTexture, NeverFilled, NoVideoMemory };
  struct Case {
    const char* name;
    Kind kind;
  };
  const Case cases[] = {{"a stage without a texture", Kind::NoTexture},
                        {"a texture none of whose levels is filled", Kind::NeverFilled},
                        {"a texture that gets no video memory", Kind::NoVideoMemory}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utils::Ref<Draw::Texture> texture;
    if (c.kind == Kind::NeverFilled) {
      texture = renderer_->createTexture(1, Image::Format::create(Image::Format::Bgra8888), Draw::kColorMap);
    }
    if (c.kind == Kind::NoVideoMemory) {
      D3D8Test::injectFailure("CreateTexture", D3DERR_OUTOFVIDEOMEMORY, 1000);
      texture = texel(kOwnTexel);
    }
    ASSERT_EQ(texture.get() == nullptr, c.kind == Kind::NoTexture);
    Utils::Ref<Draw::Shader> shader = shaderOf(texture.get());
    const std::vector<unsigned char> frame = drawFrame(shader.get());
    D3D8Test::clearInjectedFailures();
    expectAt(frame, kLeftX, litColor(kNeighbourTexel), "the textured model");
    expectAt(frame, kRightX, litColor(0xFFFFFFFF), "the model after it");
    EXPECT_EQ(errorLogged("Couldn't create texture"), c.kind == Kind::NoVideoMemory);
    errors_->lines.clear();
  }
}

TEST_F(UntexturedStageTest, AClassTwoTextureReadsWhiteAfterAResetUntilItIsFilledAgain) {
  Utils::Ref<Draw::Texture> own = texel(kOwnTexel);
  own->setPriority(2);
  Utils::Ref<Draw::Shader> shader = shaderOf(own.get());
  const std::vector<unsigned char> before = drawFrame(shader.get());
  expectAt(before, kRightX, litColor(kOwnTexel), "the class-2 texture before the reset");

  D3D8Test::loseDevice(D3D8Test::newestDevice(), 1);
  renderer_->swap();
  EXPECT_EQ(own->levels(), 0) << "class 2 keeps no system copy through a reset";
  const std::vector<unsigned char> lost = drawFrame(shader.get());
  expectAt(lost, kLeftX, litColor(kNeighbourTexel), "the neighbour, uploaded again from its system level");
  expectAt(lost, kRightX, litColor(0xFFFFFFFF), "the class-2 texture before it is filled again");

  ASSERT_EQ(own->requestLevels(1), 0);
  const std::vector<unsigned char> unfilled = drawFrame(shader.get());
  expectAt(unfilled, kRightX, litColor(0xFFFFFFFF), "the class-2 texture with its level made but not filled");
  fill(own.get(), kOwnTexel);
  const std::vector<unsigned char> back = drawFrame(shader.get());
  expectAt(back, kLeftX, litColor(kNeighbourTexel), "the neighbour");
  expectAt(back, kRightX, litColor(kOwnTexel), "the class-2 texture once filled again");
}

}  // namespace
}  // namespace DX8Testing
