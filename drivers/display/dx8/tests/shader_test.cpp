/*
 * Draws one triangle through a DX8Shader and compares the Direct3D calls caught by the recorder
 * with an expected list, so a change of pass order, texture stage or pixel program shows as a
 * different sequence. Each test calls prepare first, which opens the device and makes the
 * triangle, three textures and an empty shader; the test then sets stages, may bind a shadow
 * buffer, and calls draw. The built-in pixel programs belong to the device, so which of them exist
 * is settled when prepare opens it. The last two tests do not draw: they check program creation
 * and the shader's setters and records.
 */
#include <cstring>

#include "dx8_fixture.h"
#include "jdisplaydx8/pixel_shaders.h"
#include "jdisplaydx8/shader.h"
#include "jdisplaydx8/shadow_buffer.h"
#include "jdisplaydx8/texture.h"
#include "jdisplaydx8/vertex_array.h"
#include "jmaths/maths_manager.h"

namespace DX8Testing {
namespace {

constexpr uint32_t kBaseBit = 1;
constexpr uint32_t kSpecularBit = 2;

// A stage as the renderer hands it to the driver: the display texture in place of its own.
Draw::ShaderStage stageOf(uint32_t states, Draw::DisplayTexture* texture, uint32_t source, uint32_t destination) {
  Draw::ShaderStage stage;
  stage.isDefault = false;
  stage.states = states;
  stage.texture = texture;
  stage.first = source;
  stage.second = destination;
  return stage;
}

// A shader's draws of one triangle, with the calls that reach the layer.
class ShaderTest : public DX8Test {
 protected:
  void prepare() {
    ASSERT_NE(openWithBuffer(), nullptr);
    device_->createVertexArray(0x101, 3, vertices_);
    const float corners[3][4] = {{-1, 1, 0.5f, 0}, {1, 1, 0.5f, 0}, {-1, -1, 0.5f, 0}};
    void* memory = vertices_->lock(Draw::SimpleVertexArray::kRewrite);
    ASSERT_NE(memory, nullptr);
    std::memcpy(memory, corners, sizeof corners);
    vertices_->unlock();
    primitives_ = std::make_unique<Draw::DX8PrimitiveArray>(device_, Draw::kTriangles, 1);
    unsigned short* indices = primitives_->lock();
    ASSERT_NE(indices, nullptr);
    indices[0] = 0, indices[1] = 1, indices[2] = 2;
    primitives_->unlock();
    primitives_->setVertexRange(0, 2);
    // Locking and unlocking is enough to make the single level count as filled. No pixels are
    // written, since these tests compare calls and not colours.
    for (auto& texture : textures_) {
      device_->createTexture(1, Image::Format::create(Image::Format::Bgra8888), Draw::kColorMap, texture);
      texture->lockLevel(0);
      texture->unlockLevel(0);
    }
    shader_ = std::make_unique<Draw::DX8Shader>(device_);
  }

  // Releases what was made from the device before the base class tears down. Each member ends null
  // or zero, so the method can run more than once, as it does in the pairing test; a lightMatrix_
  // of 0 means no matrix is held and prevents a second free.
  void TearDown() override {
    shader_.reset();
    primitives_.reset();
    vertices_ = nullptr;
    for (auto& texture : textures_) texture = nullptr;
    shadow_ = nullptr;
    if (lightMatrix_) JFastMaths::MathsManager::theMathsManager()->freeMatrix(lightMatrix_);
    lightMatrix_ = 0;
    DX8Test::TearDown();
  }

  // States 3 is kBaseBit | kSpecularBit: the stage carries both parts itself, so two such
  // neighbours do not pair.
  Draw::ShaderStage plain(unsigned int texture) { return stageOf(3, textures_[texture].get(), 1, 0); }
  Draw::ShaderStage base(unsigned int texture) { return stageOf(kBaseBit, textures_[texture].get(), 1, 0); }
  Draw::ShaderStage specularMap(unsigned int texture) {
    return stageOf(kSpecularBit, textures_[texture].get(), 1, 0);
  }

  // The SetTexture, SetPixelShader and DrawIndexedPrimitive calls of one draw.
  std::vector<D3D8Test::Call> draw() {
    device_->setVertexSource(vertices_.get());
    // Clearing after the vertex source is set leaves only the calls that drawPrimitives makes.
    recorder().clear();
    shader_->drawPrimitives(primitives_.get());
    std::vector<D3D8Test::Call> calls;
    for (const D3D8Test::Call& call : recorder().calls()) {
      if (call.name == "SetTexture" || call.name == "SetPixelShader" || call.name == "DrawIndexedPrimitive") {
        // The draw loses its arguments so that it equals kDraw; the other two keep theirs, where a
        // wrong stage or handle would show.
        calls.push_back({call.name, call.name == "DrawIndexedPrimitive" ? std::vector<uint32_t>{} : call.arguments});
      }
    }
    return calls;
  }

  // Needs prepare to have run, because it uses device_ and buffer_. The shadow buffer is the
  // target only for a moment; buffer_ is put back before the shadow is bound for later draws. The
  // matrix is allocated on the first call and kept until TearDown.
  void bindShadowBuffer() {
    device_->createShadowBuffer(32, 32, shadow_);
    device_->setBuffer(shadow_.get());
    device_->setBuffer(buffer_.get());
    JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
    if (!lightMatrix_) lightMatrix_ = maths->allocMatrix();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(identity, identity + 16, maths->matrixAt(lightMatrix_));
    ASSERT_EQ(device_->setShadowBuffer(shadow_.get(), 0, lightMatrix_), 0u);
  }

  Utils::Ref<Draw::SimpleVertexArray> vertices_;
  std::unique_ptr<Draw::DX8PrimitiveArray> primitives_;
  Utils::Ref<Draw::DisplayTexture> textures_[3];
  Utils::Ref<Draw::DisplayBuffer> shadow_;
  std::unique_ptr<Draw::DX8Shader> shader_;
  unsigned short lightMatrix_ = 0;
};

const D3D8Test::Call kDraw{"DrawIndexedPrimitive", {}};
// The second argument is 1 for whichever texture is bound, so a comparison tells the stage but not
// which of the textures it was.
D3D8Test::Call texture(uint32_t stage) { return {"SetTexture", {stage, 1}}; }
// The layer numbers the built-in programs from 1 in the order the device makes them.
D3D8Test::Call pixelShader(uint32_t handle) { return {"SetPixelShader", {handle}}; }

TEST_F(ShaderTest, ThreePlainStagesDrawThreePassesOnStageZero) {
  prepare();
  for (unsigned int i = 0; i < 3; ++i) shader_->setStage(i, plain(i));
  EXPECT_FALSE(shader_->paired());
  // Handle 0 turns pixel programs off once, ahead of the first pass; after that each pass needs
  // only its texture and its draw.
  EXPECT_EQ(draw(), (std::vector<D3D8Test::Call>{pixelShader(0), texture(0), kDraw, texture(0), kDraw, texture(0),
                                                  kDraw}));
}

TEST_F(ShaderTest, ABaseWithASpecularMapPairsIntoOneSpecmapPassInEitherOrder) {
  for (bool baseFirst : {true, false}) {
    SCOPED_TRACE(baseFirst ? "base first" : "specular map first");
    prepare();
    if (baseFirst) shader_->setStage(0, base(0));
    shader_->setStage(1, specularMap(1));
    if (!baseFirst) shader_->setStage(0, base(0));
    ASSERT_TRUE(shader_->paired());
    // Pairing rewrites both records: the specular map's source blend, set as 1, becomes
    // kBlendSourceAlpha, and the base's states go from 1 to 1 | 2 = 3.
    Draw::ShaderStage stage;
    shader_->stage(1, stage);
    EXPECT_EQ(stage.first, Draw::kBlendSourceAlpha);
    shader_->stage(0, stage);
    EXPECT_EQ(stage.states, 3u) << "the base takes the specular bit";
    EXPECT_EQ(draw(), (std::vector<D3D8Test::Call>{texture(0), texture(1), pixelShader(1), kDraw}));
    // The second order needs a new device and recorder, so the fixture is rebuilt by hand. The
    // closing SetUp also gives the framework's own TearDown a fixture to take down.
    TearDown();
    SetUp();
  }
}

TEST_F(ShaderTest, UnderAShadowBufferTheBaseMovesToStageOneAndTheSpecularMapToStageTwo) {
  prepare();
  shader_->setStage(0, base(0));
  shader_->setStage(1, specularMap(1));
  bindShadowBuffer();
  // Still one pass, but both textures sit one stage higher than without a shadow buffer, and
  // program 3 takes the place of program 1.
  EXPECT_EQ(draw(), (std::vector<D3D8Test::Call>{texture(1), texture(2), pixelShader(3), kDraw}));
  // Without a specular map, shadowmapnospec draws the first stage alone.
  shader_ = std::make_unique<Draw::DX8Shader>(device_);
  // The new shader starts without the paired records of the first half. Two plain stages would
  // otherwise take two passes; here the second is not drawn.
  shader_->setStage(0, plain(0));
  shader_->setStage(1, plain(1));
  EXPECT_EQ(draw(), (std::vector<D3D8Test::Call>{texture(1), pixelShader(2), kDraw}));
}

TEST_F(ShaderTest, ALayerThatRefusesPixelShadersLeavesShadersUnpairedAndShadowsDrawnWithoutThem) {
  // Has to come before prepare, because the device makes its programs while it opens. Three
  // failures cover the three programs.
  D3D8Test::injectFailure("CreatePixelShader", D3DERR_INVALIDCALL, 3);
  prepare();
  for (unsigned int index = 0; index < Draw::kBuiltInPixelShaders; ++index) {
    EXPECT_FALSE(device_->hasPixelShader(index));
  }
  EXPECT_TRUE(errorLogged(" in CreatePixelShader: D3DERR_INVALIDCALL"));
  shader_->setStage(0, base(0));
  shader_->setStage(1, specularMap(1));
  EXPECT_FALSE(shader_->paired());
  EXPECT_EQ(draw(), (std::vector<D3D8Test::Call>{pixelShader(0), texture(0), kDraw, texture(0), kDraw}));
  bindShadowBuffer();
  // With no program to combine them, only the first stage is drawn, still on texture stage 1, and
  // the specular map is left out.
  EXPECT_EQ(draw(), (std::vector<D3D8Test::Call>{texture(1), kDraw}));
}

TEST_F(ShaderTest, TheLayerTakesEachBuiltInProgramAndAResetMakesThemAgain) {
  prepare();
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  for (unsigned int index = 0; index < Draw::kBuiltInPixelShaders; ++index) {
    EXPECT_TRUE(device_->hasPixelShader(index));
    DWORD handle = 0;
    // Hands each program straight to the layer, so its acceptance is checked apart from the
    // device's own bookkeeping. The extra handle is deleted at once.
    EXPECT_EQ(d3d->CreatePixelShader(Draw::builtInPixelShader(index), &handle), S_OK);
    d3d->DeletePixelShader(handle);
  }
  EXPECT_EQ(Draw::builtInPixelShader(Draw::kBuiltInPixelShaders), nullptr);
  // Drops the creations and deletions made by the loop above, which would otherwise add to the
  // counts of three below.
  recorder().clear();
  D3D8Test::loseDevice(d3d, 0);
  EXPECT_TRUE(device_->present());
  EXPECT_EQ(recorder().count("DeletePixelShader"), 3u);
  EXPECT_EQ(recorder().count("CreatePixelShader"), 3u);
  EXPECT_TRUE(device_->hasPixelShader(Draw::kShadowMapWithSpecularShader));
}

TEST_F(ShaderTest, SettersKeepTheirRangesAndStageCopiesOnlyExistingRecords) {
  prepare();
  shader_->setAlphaFunction(Draw::kAlphaGreater);
  EXPECT_EQ(shader_->alphaFunction(), D3DCMP_GREATER);
  // 9 lies outside the accepted functions, so the call changes nothing and the earlier choice
  // stays.
  shader_->setAlphaFunction(9);
  EXPECT_EQ(shader_->alphaFunction(), D3DCMP_GREATER);
  shader_->setAlphaReference(0x1FF);
  EXPECT_EQ(shader_->alphaReference(), 0xFF);
  shader_->disableState(Draw::SimpleShader::kDepthWrite);
  EXPECT_EQ(shader_->stateBits(), 1);
  // Setting stage 1 on an empty shader also creates record 0, which stays marked as default until
  // it is set itself.
  shader_->setStage(1, plain(0));
  EXPECT_EQ(shader_->stageCount(), 2u);
  Draw::ShaderStage untouched = stageOf(kSpecularBit, nullptr, 7, 8);
  // There is no record 5, so the output argument keeps the 7 it came with.
  shader_->stage(5, untouched);
  EXPECT_EQ(untouched.first, 7u);
  shader_->stage(0, untouched);
  EXPECT_TRUE(untouched.isDefault);
  const Draw::ShaderStage blended =
      stageOf(kBaseBit, textures_[0].get(), Draw::kBlendSourceAlpha, Draw::kBlendOneMinusSourceAlpha);
  shader_->setStage(0, blended);
  // The key packs two four-bit codes: 6 in bits 0 to 3 and 7 in bits 4 to 7, which gives 6 + 112 =
  // 118, or 0x76.
  EXPECT_EQ(shader_->record(0).blendKey, 6u | 7u << 4);
}

}  // namespace
}  // namespace DX8Testing
