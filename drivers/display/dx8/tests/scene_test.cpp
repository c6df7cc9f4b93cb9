#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "dx8_fixture.h"
#include "jdisplaydx8/light.h"
#include "jdisplaydx8/model.h"
#include "jdisplaydx8/shader.h"
#include "jdisplaydx8/shadow_buffer.h"
#include "jkit_testing/png_writer.h"
#include "jmaths/maths_manager.h"

namespace DX8Testing {
namespace {

// A ground square at depth 10 facing the camera, lit by a directional light that falls in at an angle, textured
// and fogged; between it and the light a square at depth 5 casts its shadow through a shadow buffer. Beside
// them: a square with a specular map, a camera-facing particle and a skinned strip of two bones. The camera
// sits at the origin looking along z; at depth 10, x and y from -10 to 10 fill the view.
constexpr unsigned int kGroundFormat = 0x541;    // position, normal, primary colour, one texture pair
constexpr unsigned int kBoxFormat = 0x701;       // position, both colours, one texture pair
constexpr unsigned int kColorFormat = 0x101;     // position and primary colour
constexpr unsigned int kSkinnedFormat = 0x425;   // position, one weight, bone indices, one texture pair
constexpr float kDepth = 10.0f;
constexpr float kFogStart = 5.0f, kFogEnd = 25.0f;
constexpr D3DCOLOR kFog = 0xFF204060;
constexpr D3DCOLOR kGroundVertex = 0xFFE0C0A0;
constexpr D3DCOLOR kGroundTexel = 0xFF80FF40;
constexpr float kLight[3] = {0.9f, 0.8f, 0.7f};
constexpr D3DCOLOR kBoxDiffuse = 0xFF8080FF, kBoxSpecular = 0xFF604020;
// A specular map keeps the red channel of what is written to it as the value its alpha gives.
constexpr D3DCOLOR kBoxTexel = 0xFFC08040, kSpecularMapTexel = 0xFF808080;
constexpr D3DCOLOR kParticle = 0xFF00FFFF;

struct GroundVertex {
  float x, y, z, nx, ny, nz;
  uint32_t color;
  float u, v;
};
struct BoxVertex {
  float x, y, z;
  uint32_t diffuse, specular;
  float u, v;
};
struct ColorVertex {
  float x, y, z;
  uint32_t color;
};
struct SkinnedVertex {
  float x, y, z, weight;
  uint32_t bones;
  float u, v;
};

int channel(D3DCOLOR color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

class SceneTest : public DX8Test {
 protected:
  void SetUp() override {
    DX8Test::SetUp();
    ASSERT_NE(openWithBuffer(), nullptr);
    maths_ = JFastMaths::MathsManager::theMathsManager();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float near = 1, far = 100;
    const float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, far / (far - near), 1, 0, 0, -near * far / (far - near), 0};
    // Light clip space: x sheared along the light's slant, depth z / 20.
    const float light[16] = {0.1f, 0, 0, 0, 0, 0.1f, 0, 0, -0.05f, 0, 0.05f, 0, 0, 0, 0, 1};
    view_ = matrix(identity);
    model_ = matrix(identity);
    projection_ = matrix(perspective);
    lightClip_ = matrix(light);
    const float down[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    const float further[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1};
    bones_[0] = matrix(down);
    bones_[1] = matrix(further);

    device_->createLight(Draw::kDirectionalLight, &light_);
    light_->setColor({kLight[0], kLight[1], kLight[2]});
    light_->setDirection({0.5f, 0, 1});
    device_->createLightList(&lights_);
    lights_->add(light_);
    device_->createShadowBuffer(64, 64, shadow_);
    ASSERT_TRUE(shadow_);
    groundTexture_ = texel(kGroundTexel, Draw::kColorMap);
    boxTexture_ = texel(kBoxTexel, Draw::kColorMap);
    specularMap_ = texel(kSpecularMapTexel, Draw::kSpecularMap);
    whiteTexture_ = texel(0xFFFFFFFF, Draw::kColorMap);
    makeShaders();
    buildModels();
  }

  void TearDown() override {
    models_.clear();
    shaders_.clear();
    particles_.reset();
    delete lights_;
    delete light_;
    groundTexture_ = boxTexture_ = specularMap_ = whiteTexture_ = nullptr;
    arrays_.clear();
    shadow_ = nullptr;
    for (unsigned short handle : matrices_) maths_->freeMatrix(handle);
    DX8Test::TearDown();
  }

  unsigned short matrix(const float (&values)[16]) {
    const unsigned short handle = maths_->allocMatrix();
    std::memcpy(maths_->matrixAt(handle), values, sizeof values);
    matrices_.push_back(handle);
    return handle;
  }

  Utils::Ref<Draw::DisplayTexture> texel(D3DCOLOR color, Draw::TexturePurpose purpose) {
    Utils::Ref<Draw::DisplayTexture> texture;
    device_->createTexture(1, Image::Format::create(Image::Format::Bgra8888), purpose, texture);
    Image::Pixmap* pixels = texture->lockLevel(0);
    pixels->format()->setPixel(0, 0, Maths::Color4b(color), pixels);
    texture->unlockLevel(0);
    return texture;
  }

  static Draw::ShaderStage stageOf(uint32_t states, Draw::DisplayTexture* texture, uint32_t source = 1) {
    Draw::ShaderStage stage;
    stage.isDefault = false;
    stage.states = states;
    stage.texture = texture;
    stage.first = source;
    stage.second = 0;
    return stage;
  }

  void makeShaders() {
    for (int i = 0; i < 3; ++i) shaders_.push_back(std::make_unique<Draw::DX8Shader>(device_));
    shaders_[0]->setStage(0, stageOf(3, groundTexture_.get()));  // ground: base with diffuse and specular
    shaders_[1]->setStage(0, stageOf(1, boxTexture_.get()));     // box: base and specular map
    shaders_[1]->setStage(1, stageOf(2, specularMap_.get()));
    shaders_[2]->setStage(0, stageOf(1, whiteTexture_.get()));  // vertex colours
    ASSERT_TRUE(shaders_[1]->paired());
  }

  template <class Vertex>
  Draw::SimpleVertexArray* array(unsigned int format, const std::vector<Vertex>& vertices) {
    Utils::Ref<Draw::SimpleVertexArray> made;
    device_->createVertexArray(format, static_cast<unsigned int>(vertices.size()), made);
    void* memory = made->lock(Draw::SimpleVertexArray::kRewrite);
    std::memcpy(memory, vertices.data(), vertices.size() * sizeof(Vertex));
    made->unlock();
    arrays_.push_back(made);
    return made.get();
  }

  void quadModel(Draw::SimpleVertexArray* vertices) {
    const unsigned short strip[4] = {0, 1, 2, 3};
    models_.push_back(std::make_unique<Draw::DX8Model>(Utils::Ref<Draw::SimpleVertexArray>(vertices), strip,
                                                       Draw::kTriangleStrip, 2, device_));
    models_.back()->prepare();
  }

  // The models of the scene; after a reset they are made again from refilled arrays, as the drawing library does.
  void buildModels() {
    models_.clear();
    arrays_.clear();
    std::vector<GroundVertex> ground;
    std::vector<ColorVertex> caster;
    std::vector<BoxVertex> box;
    std::vector<SkinnedVertex> strip;
    for (auto [sx, sy] : {std::pair{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}}) {
      ground.push_back({10 * sx, 10 * sy, kDepth, 0, 0, -1, kGroundVertex, (sx + 1) / 2, (1 - sy) / 2});
      caster.push_back({-4 + 2 * sx, 2 * sy, 5, 0xFFFF0000});
      box.push_back({6 + 2 * sx, -4 + 2 * sy, kDepth, kBoxDiffuse, kBoxSpecular, (sx + 1) / 2, (1 - sy) / 2});
      strip.push_back({-6 + 2 * sx, -7 + sy, kDepth, 1, sx < 0 ? 0u : 1u, 0, 0});
    }
    quadModel(array(kGroundFormat, ground));
    quadModel(array(kColorFormat, caster));
    quadModel(array(kBoxFormat, box));
    quadModel(array(kSkinnedFormat, strip));
    particles_ = std::make_unique<Draw::DX8DynamicParticleModel>(device_);
  }

  void drawFrame() {
    IDirect3DDevice8* d3d = device_->direct3DDevice();
    d3d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->setMatrix(model_, Draw::kModelMatrix);
    device_->setMatrix(view_, Draw::kViewMatrix);
    // Depth from the light into the shadow buffer.
    device_->setMatrix(lightClip_, Draw::kProjectionMatrix);
    device_->setBuffer(shadow_.get());
    shadow_->clear(Draw::kClearDepth);
    EXPECT_EQ(models_[1]->render(shaders_[2].get(), nullptr, nullptr, 0), 0u);
    // The view, lit and fogged, the ground under the shadow.
    device_->setBuffer(buffer_.get());
    buffer_->setClearColor(0xFF000000);
    buffer_->clear(Draw::kClearTarget | Draw::kClearDepth);
    device_->setMatrix(projection_, Draw::kProjectionMatrix);
    device_->setLightingOptions(Draw::kDiffuseFromVertex | Draw::kFogOn);
    device_->setAmbient(Maths::Color4b(0u));
    device_->setFogColor(Maths::Color4b(kFog));
    device_->setFogStart(kFogStart);
    device_->setFogEnd(kFogEnd);
    device_->setShadowBuffer(shadow_.get(), 0, lightClip_);
    EXPECT_EQ(models_[0]->render(shaders_[0].get(), nullptr, lights_, 0), 0u);
    device_->setShadowBuffer(nullptr, 0, 0);
    EXPECT_EQ(models_[1]->render(shaders_[2].get(), nullptr, nullptr, 0), 0u);
    EXPECT_EQ(models_[2]->render(shaders_[1].get(), nullptr, nullptr, 0), 0u);
    device_->setPaletteMatrix(0, bones_[0]);
    device_->setPaletteMatrix(1, bones_[1]);
    EXPECT_EQ(models_[3]->render(shaders_[2].get(), nullptr, nullptr, 0), 0u);
    const Draw::DX8DynamicParticleModel::Particle particle{0, 7, kDepth, 1.5f, 0.3f, kParticle, 0, 0, 1, 1};
    particles_->reset();
    particles_->add(&particle, 1);
    particles_->render(shaders_[2].get(), nullptr, nullptr, 0);
    device_->present();
  }

  // The colour after linear fog at the scene's depth.
  static D3DCOLOR fogged(const double rgb[3]) {
    const double f = (kFogEnd - kDepth) / (kFogEnd - kFogStart);
    D3DCOLOR out = 0xFF000000;
    for (int c = 0; c < 3; ++c) {
      const double value = f * std::min(rgb[c], 255.0) + (1 - f) * channel(kFog, 16 - 8 * c);
      out |= static_cast<D3DCOLOR>(std::lround(value)) << (16 - 8 * c);
    }
    return out;
  }

  static void expectNear(const std::vector<unsigned char>& frame, unsigned int x, unsigned int y, D3DCOLOR color) {
    SCOPED_TRACE(::testing::Message() << "pixel " << x << ", " << y);
    const unsigned char* p = &frame[(y * kWidth + x) * 4];
    EXPECT_NEAR(p[2], channel(color, 16), 3);
    EXPECT_NEAR(p[1], channel(color, 8), 3);
    EXPECT_NEAR(p[0], channel(color, 0), 3);
  }

  JFastMaths::MathsManager* maths_ = nullptr;
  std::vector<unsigned short> matrices_;
  unsigned short view_ = 0, model_ = 0, projection_ = 0, lightClip_ = 0, bones_[2] = {};
  Draw::SimpleLight* light_ = nullptr;
  Draw::SimpleLightList* lights_ = nullptr;
  Utils::Ref<Draw::DisplayBuffer> shadow_;
  Utils::Ref<Draw::DisplayTexture> groundTexture_, boxTexture_, specularMap_, whiteTexture_;
  std::vector<std::unique_ptr<Draw::DX8Shader>> shaders_;
  std::vector<Utils::Ref<Draw::SimpleVertexArray>> arrays_;
  std::vector<std::unique_ptr<Draw::DX8Model>> models_;
  std::unique_ptr<Draw::DX8DynamicParticleModel> particles_;
};

TEST_F(SceneTest, TheSceneDrawsTheFixedFunctionSpecmapAndShadowFormulasAndAgainAfterALoss) {
  drawFrame();
  const std::vector<unsigned char> first = readFront();
  JkitTesting::writePng("dx8_scene.png", first, kWidth, kHeight);

  // The lit ground: vertex colour times light times the cosine of the slant, times the texel.
  const double cosine = 1 / std::sqrt(1.25);
  double lit[3], box[3], white[3] = {255, 255, 255}, particle[3], shadowed[3] = {0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    const double diffuse = std::min(255.0, channel(kGroundVertex, shift) * kLight[c] * cosine);
    lit[c] = diffuse * channel(kGroundTexel, shift) / 255;
    box[c] = channel(kBoxDiffuse, shift) * channel(kBoxTexel, shift) / 255.0 +
             channel(kBoxSpecular, shift) * channel(kSpecularMapTexel, 16) / 255.0;
    particle[c] = channel(kParticle, shift);
  }
  expectNear(first, 10, 10, fogged(lit));
  expectNear(first, 60, 4, fogged(lit));
  // In full shadow the lit colour times 0: black before fog.
  expectNear(first, 27, 24, fogged(shadowed));
  expectNear(first, 51, 33, fogged(box));
  expectNear(first, 32, 7, fogged(particle));
  // The strip's left end moved down by bone 0: gone from its first place, there below.
  expectNear(first, 8, 40, fogged(lit));
  expectNear(first, 8, 44, fogged(white));
  // The caster itself, unlit red at depth 5, where fog starts.
  expectNear(first, 4, 24, 0xFFFF0000);

  D3D8Test::loseDevice(device_->direct3DDevice(), 1);
  EXPECT_TRUE(device_->present());
  buildModels();
  drawFrame();
  EXPECT_EQ(readFront(), first);
}

}  // namespace
}  // namespace DX8Testing
