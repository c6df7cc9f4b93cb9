/*
 * Checks buffers that can be drawn into and then used as textures: the formats they choose, how
 * they shrink, how they are read back and how a shadow map is bound. Tests make their buffers
 * through two helpers that keep the current one in target_. Adapter profiles with some format
 * rules taken out stand in for hardware that lacks those formats. Contents are judged by pixels,
 * bindings by the recorded calls and the state read back.
 */
#include <algorithm>

#include "dx8_fixture.h"
#include "jdisplaydx8/shadow_buffer.h"
#include "jdisplaydx8/texture_buffer.h"
#include "jmaths/maths_manager.h"

namespace DX8Testing {
namespace {

class RenderTargetTest : public DX8Test {
 protected:
  // The result is null if no buffer of this kind was made. target_ is the owner, so the pointer is
  // good only until the next helper call replaces it.
  Draw::DX8TextureBuffer* textureBuffer(unsigned int width, unsigned int height,
                                        Image::Format::Type type = Image::Format::Bgra8888) {
    device_->createTextureBuffer(width, height, Image::Format::create(type), target_);
    return dynamic_cast<Draw::DX8TextureBuffer*>(target_.get());
  }

  // Shares target_ with textureBuffer(), so making one kind of buffer lets go of the other.
  Draw::DX8ShadowBufferV1* shadowBuffer(unsigned int side) {
    device_->createShadowBuffer(side, side, target_);
    return dynamic_cast<Draw::DX8ShadowBufferV1*>(target_.get());
  }

  void TearDown() override {
    // The buffer is let go while the device still exists, before the base class does its own
    // teardown.
    target_ = nullptr;
    DX8Test::TearDown();
  }

  Utils::Ref<Draw::DisplayBuffer> target_;
};

TEST_F(RenderTargetTest, TextureBuffersAreSixteenBitWhereTheAdapterRendersToSuchTextures) {
  ASSERT_NE(openWithBuffer(), nullptr);
  Draw::DX8TextureBuffer* sixteen = textureBuffer(16, 16);
  ASSERT_NE(sixteen, nullptr);
  // The helper asked for Bgra8888, yet the adapter's 16-bit format wins.
  EXPECT_EQ(sixteen->colorFormat(), D3DFMT_R5G6B5);
  EXPECT_EQ(sixteen->depthFormat(), D3DFMT_D16);
  EXPECT_EQ(sixteen->bytesPerPixel(), 2u);
  EXPECT_EQ(sixteen->sourceFormat()->type(), Image::Format::Bgr565);
  // 1024 bytes: two for colour and two for depth in each of the 256 pixels.
  EXPECT_EQ(sixteen->byteSize(), 2u * 16 * 16 * 2);

  D3D8Test::AdapterProfile profile = D3D8Test::hostProfile();
  auto& rules = profile.acceptedFormats;
  rules.erase(std::remove_if(rules.begin(), rules.end(),
                             [](const D3D8Test::FormatRule& rule) {
                               // Takes out just the rule for R5G6B5 textures as render targets;
                               // the other rules of the host stay.
                               return rule.usage == D3DUSAGE_RENDERTARGET && rule.resourceType == D3DRTYPE_TEXTURE &&
                                      rule.format == D3DFMT_R5G6B5;
                             }),
              rules.end());
  // The device is already open, so the next buffer has to consult the adapter when it is created
  // to notice the change.
  D3D8Test::setAdapterProfile(profile);
  Draw::DX8TextureBuffer* wide = textureBuffer(16, 16);
  EXPECT_EQ(wide->colorFormat(), D3DFMT_X8R8G8B8);
  EXPECT_EQ(wide->depthFormat(), D3DFMT_D24S8);
  EXPECT_EQ(wide->bytesPerPixel(), 4u);
  EXPECT_EQ(wide->sourceFormat()->type(), Image::Format::Bgra8888);
}

TEST_F(RenderTargetTest, ReduceHalvesTargetsDownToTwoByTwo) {
  ASSERT_NE(openWithBuffer(), nullptr);
  struct Case {
    unsigned int side;
    unsigned int after;
  };
  // A side of 2 is the floor: it stays 2, and reduce() still returns true.
  for (const Case& c : {Case{2, 2}, Case{4, 2}, Case{64, 32}}) {
    for (bool shadow : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.side << (shadow ? " shadow" : " texture"));
      // One operand is cast to the shared base, since the two buffer types have no common pointer
      // type for the conditional otherwise.
      Draw::ManagedTexture* texture = shadow ? static_cast<Draw::ManagedTexture*>(shadowBuffer(c.side))
                                             : textureBuffer(c.side, c.side);
      ASSERT_TRUE(texture->allocate());
      EXPECT_TRUE(texture->reduce());
      unsigned int size[2];
      // Read through target_, which is the same object as texture, seen as a display buffer.
      target_->size(size);
      EXPECT_EQ(size[0], c.after);
      EXPECT_EQ(size[1], c.after);
      texture->release();
    }
  }
  // Halving on and on stops at 2 x 2, where the shadow buffer can still be allocated.
  Draw::DX8ShadowBufferV1* shadow = shadowBuffer(8);
  // The side goes 8, 4, 2 and then stays at 2 for the last three calls.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(shadow->reduce());
  EXPECT_EQ(shadow->byteSize(), 8u * 2 * 2);
  EXPECT_NE(shadow->depthTexture(), nullptr);
  // Eight bytes for each texel again: 8 * 256 * 256 is 524288.
  EXPECT_EQ(shadowBuffer(256)->byteSize(), 524288u);
}

TEST_F(RenderTargetTest, ReadTopLevelGivesThePictureBottomRowFirst) {
  ASSERT_NE(openWithBuffer(), nullptr);
  // The picture must come back in the format asked for, whatever the target itself stores. The
  // test colours use only full and empty channels, so 16-bit storage can return them exactly.
  for (Image::Format::Type type : {Image::Format::Bgra8888, Image::Format::Rgb888}) {
    Draw::DX8TextureBuffer* target = textureBuffer(8, 4, type);
    device_->setBuffer(target);
    EXPECT_TRUE(device_->textureCache().contains(target));
    target->setClearColor(0xFF0000FF);
    EXPECT_FALSE(target->clear(Draw::kClearTarget | Draw::kClearDepth));
    const RECT top{0, 0, 8, 1};
    // Paints only the top row red, straight through Direct3D, so the two ends of the picture can
    // be told apart.
    ASSERT_EQ(device_->direct3DDevice()->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), S_OK);
    Utils::Ref<Image::Pixmap> picture;
    target->readTopLevel(picture);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format()->type(), type);
    // Row 0 is the bottom of the target and so blue; row 3, the last of four, is the red top row.
    const Maths::Color4b first = picture->format()->getPixel(3, 0, picture.get());
    const Maths::Color4b last = picture->format()->getPixel(3, 3, picture.get());
    EXPECT_EQ(first.blue(), 255u);
    EXPECT_EQ(first.red(), 0u);
    EXPECT_EQ(last.red(), 255u);
    EXPECT_EQ(last.blue(), 0u);
    // The next round replaces target_, so the device is first moved back to the window's buffer.
    device_->setBuffer(buffer_.get());
  }
}

TEST_F(RenderTargetTest, SetShadowBufferBindsTheMapWithTheLightMatrixTimesTheBias) {
  ASSERT_NE(openWithBuffer(), nullptr);
  Draw::DX8ShadowBufferV1* shadow = shadowBuffer(64);
  ASSERT_NE(shadow, nullptr);
  device_->setBuffer(shadow);
  EXPECT_NE(shadow->depthTexture(), nullptr);
  JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
  const unsigned short light = maths->allocMatrix();
  float* elements = maths->matrixAt(light);
  // Scales of 2, 3 and 1 with a translation of (0.5, 0.25, 0.75), all different so that each
  // factor of the bias can be seen in the product.
  const float values[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 0.75f, 1};
  std::copy(values, values + 16, elements);
  recorder().clear();
  EXPECT_EQ(device_->setShadowBuffer(shadow, 0, light), 0u);
  EXPECT_EQ(device_->shadowBuffer(), shadow);
  EXPECT_EQ(recorder().callsNamed("SetTexture").at(0).arguments, (std::vector<uint32_t>{0, 1}));
  D3DMATRIX matrix;
  device_->direct3DDevice()->GetTransform(D3DTS_TEXTURE0, &matrix);
  // The bias maps x to 0.5x + 0.5 and y to -0.5y + 0.5, since texture rows run downwards. The
  // scales 2 and 3 become 1 and -1.5, and the translation becomes 0.5 * 0.5 + 0.5 = 0.75 and 0.25
  // * -0.5 + 0.5 = 0.375. Depth is scaled by 16777215, which is 2^24 - 1, and lowered by 0.01.
  EXPECT_FLOAT_EQ(matrix.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(matrix.m[1][1], -1.5f);
  EXPECT_FLOAT_EQ(matrix.m[2][2], 16777215.0f);
  EXPECT_FLOAT_EQ(matrix.m[3][0], 0.75f);
  EXPECT_FLOAT_EQ(matrix.m[3][1], 0.375f);
  EXPECT_FLOAT_EQ(matrix.m[3][2], 0.75f * 16777215.0f - 0.01f);
  DWORD index = 0, flags = 0;
  device_->direct3DDevice()->GetTextureStageState(0, D3DTSS_TEXCOORDINDEX, &index);
  device_->direct3DDevice()->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
  // The coordinates are generated from the camera space position, not taken from the vertices, and
  // all four are kept so that the last can divide the others.
  EXPECT_EQ(index, D3DTSS_TCI_CAMERASPACEPOSITION);
  EXPECT_EQ(flags, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);

  // The window's buffer is refused and changes nothing.
  recorder().clear();
  // Clears any earlier error, so the code found afterwards must come from the refused call.
  Utils::clearError();
  EXPECT_EQ(device_->setShadowBuffer(buffer_.get(), 0, light), 0x80000003u);
  EXPECT_EQ(Utils::lastError(), 0x80000003u);
  EXPECT_EQ(device_->shadowBuffer(), shadow);
  EXPECT_TRUE(recorder().calls().empty());

  // Null unbinds stage 0 and returns it to its own coordinates, set or not.
  EXPECT_EQ(device_->setShadowBuffer(nullptr, 0, 0), 0u);
  EXPECT_EQ(device_->shadowBuffer(), nullptr);
  device_->direct3DDevice()->GetTextureStageState(0, D3DTSS_TEXCOORDINDEX, &index);
  EXPECT_EQ(index, 0u);
  recorder().clear();
  EXPECT_EQ(device_->setShadowBuffer(nullptr, 0, 0), 0u);
  // The second argument is 0 for no texture. The call is made even though nothing was bound.
  EXPECT_EQ(recorder().callsNamed("SetTexture"), (std::vector<D3D8Test::Call>{{"SetTexture", {0, 0}}}));
  maths->freeMatrix(light);
}

TEST_F(RenderTargetTest, WithoutDepthTexturesThereAreNoShadowBuffers) {
  D3D8Test::AdapterProfile profile = D3D8Test::hostProfile();
  auto& rules = profile.acceptedFormats;
  rules.erase(std::remove_if(rules.begin(), rules.end(),
                             [](const D3D8Test::FormatRule& rule) {
                               return rule.usage == D3DUSAGE_DEPTHSTENCIL && rule.resourceType == D3DRTYPE_TEXTURE;
                             }),
              rules.end());
  // Set before the device is opened, so the device never sees an adapter with depth textures.
  D3D8Test::setAdapterProfile(profile);
  ASSERT_NE(openWithBuffer(), nullptr);
  // Failure shows in both ways: a null result and an empty target_.
  EXPECT_EQ(device_->createShadowBuffer(64, 64, target_), nullptr);
  EXPECT_FALSE(target_);
}

}  // namespace
}  // namespace DX8Testing
