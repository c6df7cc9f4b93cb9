// The driver's scene once more, drawn through jdraw's renderer opened by the default driver name: the same
// ground, caster, box, strip and particle made through the renderer's factories, read back at the pixels the
// renderer projects the chosen points to. A spot light beside the camera casts the caster's shadow onto the
// ground through the renderer's shadow pass; box, strip and particle stand a little before the ground, so that
// the ground's second, added pass stays behind them.
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dx8_fixture.h"
#include "jdraw/buffer.h"
#include "jdraw/dynamic_model.h"
#include "jdraw/light.h"
#include "jdraw/model.h"
#include "jdraw/renderer.h"
#include "jdraw/shader.h"
#include "jdraw/texture.h"
#include "jdraw/vertex_array.h"
#include "jkit_testing/front_buffer.h"
#include "jkit_testing/png_writer.h"
#include "jmaths/maths_manager.h"

namespace DX8Testing {
namespace {

// Draws one fixed scene through the renderer and compares chosen pixels with colours worked out
// here by separate lighting, shadow, specular and fog formulas. SetUp opens the renderer and
// builds the lights, one-texel textures, shaders and models; drawFrame sets the render state,
// draws and swaps; readFrame then fetches the front buffer. expectAt turns a scene point into a
// pixel through the renderer, so it relies on the matrices that drawFrame left set. groundAt
// builds on spotAt and fogged to give the ground's colours. The second test repeats the frame
// after a loss of the device and wants identical bytes.
constexpr unsigned int kGroundFormat = 0x541, kBoxFormat = 0x701, kSkinnedFormat = 0x425;
constexpr unsigned int kParticleFormat = 2313;
constexpr unsigned int kCasterFormat = 0x141;
// The share of the surface colour left by the fog is (25 - depth) / 20: 0.75 on the ground, 0.8 at
// the near depth and 1 at the caster, which therefore shows no fog at all.
constexpr float kDepth = 10.0f, kNearDepth = 9.0f, kCasterDepth = 5.0f, kFogStart = 5.0f, kFogEnd = 25.0f;
constexpr unsigned int kFog = 0xFF204060, kGroundVertex = 0xFFE0C0A0, kGroundTexel = 0xFF80FF40;
// Together with kSpot this keeps the ground below saturation: its red is 224, of which the
// directional light gives about 180 and the spot light at most 44, so a hidden spot light stays
// visible as a darker pixel.
constexpr float kLight[3] = {0.9f, 0.8f, 0.7f};
// The spot light stands beside the camera, its cone wider than the angle to any corner of the ground.
constexpr float kSpot[3] = {0.3f, 0.25f, 0.2f}, kSpotX = -4.0f;
constexpr unsigned int kBoxDiffuse = 0xFF8080FF, kBoxSpecular = 0xFF604020, kBoxTexel = 0xFFC08040;
constexpr unsigned int kSpecularMapTexel = 0xFF808080, kParticle = 0xFF00FFFF;

// Vertices are copied into the arrays as raw bytes, so the fields must keep the order and size
// that the matching format describes. Every field takes four bytes, which leaves no padding: 36
// bytes here.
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
struct CasterVertex {
  float x, y, z, nx, ny, nz;
  uint32_t color;
};
// Both strip ends carry weight 1, so each vertex follows the single bone it names and no blending
// between the two takes place.
struct SkinnedVertex {
  float x, y, z, weight;
  uint32_t bones;
  float u, v;
};
struct ParticleVertex {
  float x, y, z, size, angle;
  uint32_t color;
  float ua, va, ub, vb;
};

// Shift 16 takes red, 8 green and 0 blue; the loops below reach them as 16 - 8 * c for c from 0 to
// 2.
int channel(unsigned int color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

class RendererSceneTest : public DX8Test {
 protected:
  void SetUp() override {
    DX8Test::SetUp();
    // A value left in the environment could choose another driver, and the test is about the
    // default one.
    unsetenv("JDRAW_DISPLAY_DRIVER");
    renderer_ = Draw::Renderer::create(nullptr, "DX8 scene", nullptr, kWidth, kHeight, 32, false);
    ASSERT_TRUE(renderer_) << "the default driver opens";
    maths_ = JFastMaths::MathsManager::theMathsManager();
    light_ = renderer_->createLight(Draw::kDirectionalLight);
    light_->setColor({kLight[0], kLight[1], kLight[2]});
    light_->setDirection({0.5f, 0, 1});
    light_->setEnabled(true);
    spot_ = renderer_->createLight(Draw::kSpotLight);
    spot_->setColor({kSpot[0], kSpot[1], kSpot[2]});
    spot_->setPosition({kSpotX, 0, 0});
    spot_->setDirection({0, 0, 1});
    // Seen from the spot light, the farthest ground corners, (10, 10) and (10, -10), lie about
    // 1.04 radians off its axis. Even half the inner cone, 1.15 radians, is more than that, so
    // spotAtCorner needs no term for the cone's edge. The range of 50 likewise exceeds the largest
    // distance, about 19.9.
    spot_->setInnerCone(2.3f);
    spot_->setOuterCone(2.4f);
    spot_->setRange(50);
    spot_->setCastsShadows(true);
    spot_->setEnabled(true);
    lights_ = renderer_->createLightList();
    lights_->add(light_.get());
    lights_->add(spot_.get());
    groundTexture_ = texel(kGroundTexel, Draw::kColorMap);
    boxTexture_ = texel(kBoxTexel, Draw::kColorMap);
    specularMap_ = texel(kSpecularMapTexel, Draw::kSpecularMap);
    whiteTexture_ = texel(0xFFFFFFFF, Draw::kColorMap);
    groundShader_ = shaderOf({{3, groundTexture_.get()}});
    boxShader_ = shaderOf({{1, boxTexture_.get()}, {2, specularMap_.get()}});
    colorShader_ = shaderOf({{1, whiteTexture_.get()}});
    // The translation sits in the fourth row: bone 0 moves its vertices down by 1, bone 1 by 2.
    // The different amounts tilt the strip, so that mixing up the two bones would show.
    const float down[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    const float further[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1};
    bones_[0] = matrix(down);
    bones_[1] = matrix(further);
    buildModels();
  }

  void TearDown() override {
    // What the renderer made is let go before the renderer itself, models ahead of the shaders and
    // textures they are drawn with. The bone matrices belong to the maths manager and have to be
    // freed by handle.
    models_.clear();
    particles_ = nullptr;
    groundShader_ = boxShader_ = colorShader_ = nullptr;
    groundTexture_ = boxTexture_ = specularMap_ = whiteTexture_ = nullptr;
    lights_ = nullptr;
    light_ = spot_ = nullptr;
    renderer_ = nullptr;
    for (unsigned short handle : bones_) maths_->freeMatrix(handle);
    DX8Test::TearDown();
  }

  // The caller owns the returned handle and must free it through the maths manager; TearDown does
  // so for the two bones.
  unsigned short matrix(const float (&values)[16]) {
    const unsigned short handle = maths_->allocMatrix();
    std::memcpy(maths_->matrixAt(handle), values, sizeof values);
    return handle;
  }

  // One level means a single pixel, so every texture coordinate samples the same colour and the
  // expected values need no filtering or mapping.
  Utils::Ref<Draw::Texture> texel(unsigned int color, Draw::TexturePurpose purpose) {
    Utils::Ref<Draw::Texture> texture =
        renderer_->createTexture(1, Image::Format::create(Image::Format::Bgra8888), purpose);
    Image::Pixmap* pixels = texture->lockLevel(0);
    pixels->format()->setPixel(0, 0, Maths::Color4b(color), pixels);
    texture->unlockLevel(0);
    return texture;
  }

  struct StageOf {
    uint32_t states;
    Draw::Texture* texture;
  };
  // Stages are numbered in the order of the list. The textures are passed as plain pointers; the
  // fixture's own references keep them alive until TearDown has dropped the shaders.
  Utils::Ref<Draw::Shader> shaderOf(std::initializer_list<StageOf> stages) {
    Utils::Ref<Draw::Shader> shader = renderer_->createShader();
    unsigned int index = 0;
    for (const StageOf& s : stages) {
      Draw::ShaderStage stage(s.texture);
      stage.states = s.states;
      shader->setStage(index++, stage);
    }
    return shader;
  }

  // Exactly four vertices are copied, so the vector must hold at least that many and Vertex must
  // match the format. The indices 0 to 3 as a strip give the triangles 0, 1, 2 and 1, 2, 3, a
  // split that spotAt depends on.
  template <class Vertex>
  Utils::Ref<Draw::Model> quad(unsigned int format, const std::vector<Vertex>& vertices) {
    Utils::Ref<Draw::VertexArray> array = renderer_->createVertexArray(format, 4);
    std::memcpy(array->lock(Draw::VertexArray::kRewrite), vertices.data(), sizeof(Vertex) * 4);
    array->unlock();
    Utils::Ref<Draw::Model> model = renderer_->createModel(array.get(), Draw::kTriangleStrip, 2);
    unsigned short* indices = model->lock(0, 0);
    for (unsigned short i = 0; i < 4; ++i) indices[i] = i;
    model->unlock();
    return model;
  }

  void buildModels() {
    std::vector<GroundVertex> ground;
    std::vector<CasterVertex> caster;
    std::vector<BoxVertex> box;
    std::vector<SkinnedVertex> strip;
    // The corners run upper left, upper right, lower left, lower right, which is the order a
    // two-triangle strip needs.
    for (auto [sx, sy] : {std::pair{-1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}}) {
      ground.push_back({10 * sx, 10 * sy, kDepth, 0, 0, -1, kGroundVertex, (sx + 1) / 2, (1 - sy) / 2});
      caster.push_back({-4 + 2 * sx, 2 * sy, kCasterDepth, 0, 0, -1, 0xFFFF0000});
      box.push_back({6 + 2 * sx, -4 + 2 * sy, kNearDepth, kBoxDiffuse, kBoxSpecular, (sx + 1) / 2, (1 - sy) / 2});
      // The left end hangs on bone 0 and the right end on bone 1. Its upper edge starts at y = -4
      // and ends up running from -5 on the left to -6 on the right.
      strip.push_back({-6 + 2 * sx, -5 + sy, kNearDepth, 1, sx < 0 ? 0u : 1u, 0, 0});
    }
    models_ = {quad(kGroundFormat, ground), quad(kCasterFormat, caster), quad(kBoxFormat, box),
               quad(kSkinnedFormat, strip)};
    models_[0]->setReceivesShadows(true);
    models_[1]->setCastsShadows(true);
    particles_ = renderer_->createDynamicModel(Draw::kParticles, kParticleFormat);
  }

  // A model whose device copy went with a reset is made again from its own arrays and drawn in the same draw.
  void draw(Draw::Model* model, Draw::Shader* shader, Draw::LightList* lights) {
    EXPECT_EQ(renderer_->drawModel(model, shader, nullptr, lights, nullptr), 0u);
  }

  // With view and model both the identity, scene coordinates are camera coordinates, and at depth
  // 10 the view spans -10 to 10 in x and y. All state is set anew on each call, so the frame can
  // be repeated after a loss of the device.
  void drawFrame() {
    Maths::Matrix4f identity;
    identity.setIdentity();
    renderer_->setMatrix(Draw::kViewMatrix, identity);
    renderer_->setMatrix(Draw::kModelMatrix, identity);
    renderer_->setPerspective(Maths::Box2<float>(-1, -1, 1, 1), 1, 100);
    renderer_->windowBuffer()->setClearColor(0xFF000000);
    renderer_->clear(Draw::kClearTarget | Draw::kClearDepth);
    renderer_->setLightingOptions(Draw::kDiffuseFromVertex | Draw::kFogOn);
    renderer_->setAmbient(Maths::Vec3<float>(0, 0, 0));
    renderer_->setFogColor(Maths::Color4b(kFog));
    renderer_->setFogStart(kFogStart);
    renderer_->setFogEnd(kFogEnd);
    draw(models_[0].get(), groundShader_.get(), lights_.get());
    draw(models_[1].get(), colorShader_.get(), lights_.get());
    // No lights are passed for the box, strip and particle, so their expected colours come from
    // vertex colour and texture alone.
    draw(models_[2].get(), boxShader_.get(), nullptr);
    // The palette has to hold both bones before the skinned strip is drawn, since its vertices
    // name entries 0 and 1.
    renderer_->setPaletteMatrix(0, bones_[0]);
    renderer_->setPaletteMatrix(1, bones_[1]);
    draw(models_[3].get(), colorShader_.get(), nullptr);
    const ParticleVertex particle{0, 5, kNearDepth, 1.5f, 0.3f, kParticle, 0, 0, 1, 1};
    particles_->clear();
    particles_->add(&particle, 1);
    renderer_->drawDynamicModel(particles_.get(), colorShader_.get(), nullptr, nullptr, nullptr);
    // The frame is read from the front buffer, so the drawing must be flushed and swapped before
    // readFrame can see it.
    renderer_->flush();
    renderer_->swap();
  }

  // The pixel the renderer projects the point of the scene to.
  void pixelOf(float x, float y, float z, unsigned int& px, unsigned int& py) {
    Maths::Vec4<float> window;
    unsigned int outcode = 0;
    renderer_->project(Maths::Vec3<float>(x, y, z), window, outcode);
    EXPECT_EQ(outcode, 0u) << x << ", " << y << ", " << z;
    px = static_cast<unsigned int>(window.x / window.w);
    py = static_cast<unsigned int>(window.y / window.w);
  }

  // The colour after linear fog at the depth.
  static unsigned int fogged(const double rgb[3], float depth) {
    const double f = (kFogEnd - depth) / (kFogEnd - kFogStart);
    unsigned int out = 0xFF000000;
    for (int c = 0; c < 3; ++c) {
      const double value = f * std::min(rgb[c], 255.0) + (1 - f) * channel(kFog, 16 - 8 * c);
      out |= static_cast<unsigned int>(std::lround(value)) << (16 - 8 * c);
    }
    return out;
  }

  // The spot light's diffuse colour at a corner of the ground, in one channel.
  static double spotAtCorner(float x, float y, int c) {
    const double distance = std::sqrt((kSpotX - x) * (kSpotX - x) + y * y + kDepth * kDepth);
    return std::min(255.0, channel(kGroundVertex, 16 - 8 * c) * kSpot[c] * kDepth / distance);
  }

  // Lit per vertex and interpolated over the strip's triangle that holds the point: (-10, 10), (10, 10),
  // (-10, -10) above the diagonal y = x, (10, 10), (-10, -10), (10, -10) below it.
  static double spotAt(float x, float y, int c) {
    const double a = y > x ? (x + 10) / 20.0 : (y + 10) / 20.0;
    const double b = y > x ? (10 - y) / 20.0 : (10 - x) / 20.0;
    const double third = y > x ? spotAtCorner(-10, 10, c) : spotAtCorner(10, -10, c);
    return (1 - a - b) * third + a * spotAtCorner(10, 10, c) + b * spotAtCorner(-10, -10, c);
  }

  // The ground's point: the directional light in the first pass, the spot light added where the shadow map
  // does not hide it, the sum fogged once.
  static unsigned int groundAt(float x, float y, bool shadowed) {
    const double cosine = 1 / std::sqrt(1.25);
    double rgb[3];
    for (int c = 0; c < 3; ++c) {
      const int shift = 16 - 8 * c;
      const double directional = std::min(255.0, channel(kGroundVertex, shift) * kLight[c] * cosine);
      rgb[c] = (directional + (shadowed ? 0 : spotAt(x, y, c))) * channel(kGroundTexel, shift) / 255;
    }
    return fogged(rgb, kDepth);
  }

  // The renderer is created after the base class is set up, so the newest device is taken to be
  // the one it draws with.
  std::vector<unsigned char> readFrame() {
    std::vector<unsigned char> frame = JkitTesting::readFrontBuffer(D3D8Test::newestDevice(), kWidth, kHeight);
    EXPECT_EQ(frame.size(), kWidth * kHeight * 4u) << "the front buffer reads back";
    return frame;
  }

  void expectAt(const std::vector<unsigned char>& frame, float x, float y, float z, unsigned int color,
                const char* what) {
    unsigned int px = 0, py = 0;
    pixelOf(x, y, z, px, py);
    SCOPED_TRACE(::testing::Message() << what << ": point " << x << ", " << y << " at pixel " << px << ", " << py);
    ASSERT_LT(px, kWidth);
    ASSERT_LT(py, kHeight);
    // Pixels are four bytes with blue first, hence red at p[2]. The bounds are asserted above
    // because this index would otherwise leave the frame. A difference of 3 per channel allows for
    // rounding in the drawing.
    const unsigned char* p = &frame[(py * kWidth + px) * 4];
    EXPECT_NEAR(p[2], channel(color, 16), 3);
    EXPECT_NEAR(p[1], channel(color, 8), 3);
    EXPECT_NEAR(p[0], channel(color, 0), 3);
  }

  Utils::Ref<Draw::Renderer> renderer_;
  JFastMaths::MathsManager* maths_ = nullptr;
  unsigned short bones_[2] = {};
  Utils::Ref<Draw::Light> light_, spot_;
  Utils::Ref<Draw::LightList> lights_;
  Utils::Ref<Draw::Texture> groundTexture_, boxTexture_, specularMap_, whiteTexture_;
  Utils::Ref<Draw::Shader> groundShader_, boxShader_, colorShader_;
  std::vector<Utils::Ref<Draw::Model>> models_;
  Utils::Ref<Draw::DynamicModel> particles_;
};

TEST_F(RendererSceneTest, TheRendererDrawsTheLightingSpecmapAndShadowFormulas) {
  drawFrame();
  const std::vector<unsigned char> frame = readFrame();
  ASSERT_EQ(frame.size(), kWidth * kHeight * 4u);
  JkitTesting::writePng("dx8_renderer_scene.png", frame, kWidth, kHeight);
  double box[3], white[3] = {255, 255, 255}, particle[3];
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    // Diffuse times base texel, plus specular scaled by the map's red channel. For red: 128 * 192
    // / 255 + 96 * 128 / 255 is about 144.6, and fog at depth 9 makes it 0.8 * 144.6 + 0.2 * 32,
    // about 122.
    box[c] = channel(kBoxDiffuse, shift) * channel(kBoxTexel, shift) / 255.0 +
             channel(kBoxSpecular, shift) * channel(kSpecularMapTexel, 16) / 255.0;
    particle[c] = channel(kParticle, shift);
  }
  expectAt(frame, 8, 5, kDepth, groundAt(8, 5, false), "the ground under both lights");
  expectAt(frame, 1.5f, 0, kDepth, groundAt(1.5f, 0, false), "the ground beside the shadow");
  // From the spot light at x = -4 the caster is half way to the ground, so its shadow doubles in
  // size to x from -8 to 0 and y from -4 to 4. The camera sees this point to the right of the
  // caster. Its red is about 76, against 91 if the spot light reached it, well beyond the
  // tolerance.
  expectAt(frame, -2, 0, kDepth, groundAt(-2, 0, true), "the ground in the caster's shadow");
  // The line of sight crosses depth 9 at (-4.95, -4.5), inside the strip as built but above it
  // once the bones have moved it, so ground must show here.
  expectAt(frame, -5.5f, -5, kDepth, groundAt(-5.5f, -5, false), "the ground where the strip was");
  expectAt(frame, 6, -4, kNearDepth, fogged(box, kNearDepth), "the box through specmap");
  expectAt(frame, 0, 5, kNearDepth, fogged(particle, kNearDepth), "the particle");
  expectAt(frame, -7, -6, kNearDepth, fogged(white, kNearDepth), "the strip moved down by its bones");
  expectAt(frame, -4, 0, kCasterDepth, 0xFFFF0000, "the caster, lit to full red where fog starts");
}

TEST_F(RendererSceneTest, AFrameAfterALossOfTheDeviceEqualsTheFrameBefore) {
  drawFrame();
  const std::vector<unsigned char> before = readFrame();
  D3D8Test::loseDevice(D3D8Test::newestDevice(), 1);
  // The swap comes between the loss and the next drawing. The test itself rebuilds nothing, and
  // the comparison below is exact, without the tolerance of expectAt.
  renderer_->swap();
  drawFrame();
  EXPECT_EQ(readFrame(), before) << "the models come back from their own arrays in the first frame";
}

}  // namespace
}  // namespace DX8Testing
