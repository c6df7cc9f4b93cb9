/*
 * Draws textured quads and compares the pixels read back with results worked out on the processor,
 * once for lighting with fog and once for the choice of texture level. Matrices, lights, material,
 * fog and textures go through the display device, while vertex buffers and draw calls use the
 * Direct3D device directly. Both tests set their states, activate the texture, clear, draw and
 * present before reading, since only a presented frame can be read back. The second test also
 * loses the device and expects the same picture without filling the texture again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dx8_fixture.h"
#include "jdisplaydx8/light.h"
#include "jdisplaydx8/texture.h"
#include "jmaths/maths_manager.h"

namespace DX8Testing {
namespace {

// 36 bytes in the order Direct3D fixes for this format: position, normal, diffuse colour, texture
// pair. The size is also the stream stride.
struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kLitFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Positions are already in window pixels, so neither matrices nor lights apply. An rhw of 1 leaves
// the texture coordinates without perspective.
struct ScreenTexturedVertex {
  float x, y, z, rhw;
  float u, v;
};
constexpr DWORD kScreenTexturedFormat = D3DFVF_XYZRHW | D3DFVF_TEX1;

// Writes the frame as a binary PPM where JKIT_SAVE_FRAME names a file, for looking at by eye.
void saveFrame(const std::vector<unsigned char>& frame, unsigned int width, unsigned int height) {
  const char* path = std::getenv("JKIT_SAVE_FRAME");
  if (!path) return;
  FILE* file = std::fopen(path, "wb");
  if (!file) return;
  std::fprintf(file, "P6 %u %u 255\n", width, height);
  for (unsigned int i = 0; i < width * height; ++i) {
    // The frame holds B G R A and the file wants R G B.
    const unsigned char rgb[3] = {frame[4 * i + 2], frame[4 * i + 1], frame[4 * i]};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
}

class LitFrameTest : public DX8Test {
 protected:
  void SetUp() override {
    DX8Test::SetUp();
    ASSERT_NE(openWithBuffer(), nullptr);
    // Borrowed from the display device with no reference added. It stays the same object through a
    // reset.
    d3d_ = device_->direct3DDevice();
  }

  void TearDown() override {
    if (vertices_) vertices_->Release();
    // The texture is let go while its device still exists; the base TearDown deletes the device.
    texture_ = nullptr;
    JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
    for (unsigned short handle : matrices_) maths->freeMatrix(handle);
    DX8Test::TearDown();
  }

  unsigned short matrix(const float (&elements)[16]) {
    JFastMaths::MathsManager* maths = JFastMaths::MathsManager::theMathsManager();
    const unsigned short handle = maths->allocMatrix();
    std::memcpy(maths->matrixAt(handle), elements, sizeof elements);
    matrices_.push_back(handle);
    return handle;
  }

  // Replaces the buffer of an earlier call. The managed pool lets Direct3D restore the contents
  // after a reset, and the stride comes from the vertex type, so the format passed has to describe
  // that same type.
  template <class Vertex>
  void useVertices(const std::vector<Vertex>& vertices, DWORD format) {
    if (vertices_) vertices_->Release();
    vertices_ = nullptr;
    const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
    ASSERT_EQ(d3d_->CreateVertexBuffer(bytes, 0, format, D3DPOOL_MANAGED, &vertices_), S_OK);
    BYTE* memory = nullptr;
    vertices_->Lock(0, 0, &memory, 0);
    std::memcpy(memory, vertices.data(), bytes);
    vertices_->Unlock();
    d3d_->SetStreamSource(0, vertices_, sizeof(Vertex));
    d3d_->SetVertexShader(format);
  }

  // Level n is a square of 2^n texels a side, so level 0 is the single texel and the highest level
  // the largest. texture_ owns the result; a further call replaces it and leaves the earlier
  // pointer without that owner.
  Draw::DX8Texture* makeTexture(unsigned int levels) {
    device_->createTexture(levels, Image::Format::create(Image::Format::Bgra8888), Draw::kColorMap, texture_);
    return static_cast<Draw::DX8Texture*>(texture_.get());
  }

  // Takes the texels row by row from the top and reads width times height of them, so the caller's
  // array has to be as large as the level.
  static void fill(Draw::DX8Texture* texture, unsigned int level, const D3DCOLOR* texels) {
    Image::Pixmap* pixels = texture->lockLevel(level);
    ASSERT_NE(pixels, nullptr);
    for (unsigned int y = 0; y < pixels->height(); ++y) {
      for (unsigned int x = 0; x < pixels->width(); ++x) {
        pixels->format()->setPixel(x, y, texels[y * pixels->width() + x], pixels);
      }
    }
    ASSERT_EQ(texture->unlockLevel(level), 0u);
  }

  IDirect3DDevice8* d3d_ = nullptr;
  IDirect3DVertexBuffer8* vertices_ = nullptr;
  Utils::Ref<Draw::DisplayTexture> texture_;
  std::vector<unsigned short> matrices_;
};

// The platform's fixed-function result for one channel: ambient plus the lights' diffuse terms with the
// vertex colour as diffuse material, clamped, modulated by the texel, then linear fog.
float expectedChannel(float ambientLight, float materialAmbient, float vertex, float diffuseSum, float texel,
                      float fogFactor, float fog) {
  // First block, red: ambient 0.251 * 0.5 plus vertex 0.753 * 0.453 gives 0.467. With a texel of
  // 1, a fog factor of 0.625 and fog 0.125, the channel comes to about 86.
  const float lit = std::min(1.0f, ambientLight * materialAmbient + vertex * diffuseSum);
  return 255.0f * (fogFactor * lit * texel + (1 - fogFactor) * fog);
}

TEST_F(LitFrameTest, TwoTexturedQuadsLitByTwoLightsAndFoggedByDepthMatchThePlatformsEquations) {
  // A perspective projection of 90 degrees vertically over the 64 x 48 buffer, the eye at the origin looking
  // down +z; the quads face it.
  const float xs = 0.75f, zn = 1, zf = 100;
  // The 0.75 is 48 / 64, which keeps pixels square. The 1 in the third row puts the view depth
  // into w, so a point is divided by its own distance.
  const float projection[16] = {xs, 0, 0, 0, 0, 1, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  device_->setMatrix(matrix(projection), Draw::kProjectionMatrix);
  device_->setMatrix(matrix(identity), Draw::kViewMatrix);
  device_->setMatrix(matrix(identity), Draw::kModelMatrix);
  device_->setViewport(Maths::Box2<float>(0, 0, kWidth, kHeight));

  // The near quad covers pixels 12 to 28 both ways at depth 5, the far one 36 to 52 across at depth 20:
  // each texel of the 2 x 2 texture is a block of 8 x 8 pixels whose centre samples the texel's centre.
  auto quad = [xs](float left, float right, float top, float bottom, float z, D3DCOLOR color) {
    // Undoes the projection: pixel 12 across at depth 5 is (12 / 32 - 1) * 5 / 0.75 = -4.17. For
    // rows the result is negated, as window rows run downwards and y upwards.
    auto world = [z](float pixel, float half, float scale) { return (pixel / half - 1) * z / scale; };
    const float x0 = world(left, 32, xs), x1 = world(right, 32, xs);
    const float y0 = -world(top, 24, 1), y1 = -world(bottom, 24, 1);
    return std::vector<LitVertex>{{x0, y0, z, 0, 0, -1, color, 0, 0},
                                  {x1, y0, z, 0, 0, -1, color, 1, 0},
                                  {x0, y1, z, 0, 0, -1, color, 0, 1},
                                  {x1, y1, z, 0, 0, -1, color, 1, 1}};
  };
  const D3DCOLOR vertexColor = 0xFFC0A080;
  std::vector<LitVertex> both = quad(12, 28, 12, 28, 5, vertexColor);
  const std::vector<LitVertex> far = quad(36, 52, 12, 28, 20, vertexColor);
  both.insert(both.end(), far.begin(), far.end());
  useVertices(both, kLitFormat);

  const D3DCOLOR texels[4] = {0xFFFF8040, 0xFF40FF80, 0xFF8040FF, 0xFFFFFFFF};
  Draw::DX8Texture* texture = makeTexture(2);
  // The one-texel level is black, so sampling it by mistake would show at once as missing light in
  // every block.
  const D3DCOLOR small = 0xFF000000;
  fill(texture, 0, &small);
  fill(texture, 1, texels);

  // A directional light at 60 degrees to the quads' normal, and a point light on the near quad's axis, two
  // units in front of it: every corner is as far from it, so the lighting is even across the quad.
  auto sun = std::unique_ptr<Draw::DX8Light>(static_cast<Draw::DX8Light*>([&] {
    Draw::SimpleLight* made = nullptr;
    device_->createLight(Draw::kDirectionalLight, &made);
    return made;
  }()));
  const float angle = 60 * 3.14159265f / 180;
  // The way to the light is the opposite of this direction; its cosine with the normal (0, 0, -1)
  // is cos 60 = 0.5.
  sun->setDirection({std::sin(angle), 0, std::cos(angle)});
  sun->setColor({0.5f, 0.6f, 0.7f});
  auto lamp = std::unique_ptr<Draw::DX8Light>(static_cast<Draw::DX8Light*>([&] {
    Draw::SimpleLight* made = nullptr;
    device_->createLight(Draw::kPointLight, &made);
    return made;
  }()));
  const float centreX = (both[0].x + both[1].x) / 2, centreY = (both[0].y + both[2].y) / 2;
  lamp->setPosition({centreX, centreY, 3});
  lamp->setColor({0.8f, 0.4f, 0.2f});
  // Divides the light by 1 + 0.5 * distance. The near quad's corners are 3.09 away, so the factor
  // is 1 / 2.55.
  lamp->setAttenuation({1, 0.5f, 0});
  lamp->setRange(100);
  Draw::SimpleLightList* madeList = nullptr;
  device_->createLightList(&madeList);
  std::unique_ptr<Draw::SimpleLightList> list(madeList);
  list->add(sun.get());
  list->add(lamp.get());
  Draw::SimpleMaterial* madeMaterial = nullptr;
  device_->createMaterial(&madeMaterial);
  std::unique_ptr<Draw::SimpleMaterial> material(madeMaterial);
  material->setAmbient({0.5f, 0.5f, 0.5f, 1});
  // Black on purpose: the diffuse colour should come from the vertices, and if it didn't, both
  // lights would add nothing.
  material->setDiffuse({0, 0, 0, 1});
  material->setEmissive({0, 0, 0, 0});
  material->setSpecular({0, 0, 0, 0});
  material->setPower(0);

  const Maths::Color4b ambient(0x40u, 0x40u, 0x40u);
  const Maths::Color4b fog(0x20u, 0x40u, 0xC0u);
  // The near quad, at depth 5, keeps (10 - 5) / 8 = 0.625 of its own colour. The far one, at 20,
  // lies past the end and shows only fog.
  const float fogStart = 2, fogEnd = 10;
  device_->setAmbient(ambient);
  device_->setFogColor(fog);
  device_->setFogStart(fogStart);
  device_->setFogEnd(fogEnd);
  device_->setLightingOptions(Draw::kDiffuseFromVertex | Draw::kFogOn);
  device_->setStates(material.get(), list.get());
  // Texture times the lit diffuse colour on the first stage.
  device_->setShaderStageStates(1, 0);
  texture->activate(0, Draw::kWrap);

  buffer_->setClearColor(0xFF000000);
  buffer_->clear(Draw::kClearTarget | Draw::kClearDepth);
  ASSERT_EQ(d3d_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
  // Starts at vertex 4, where the far quad's corners follow the near one's.
  ASSERT_EQ(d3d_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), S_OK);
  device_->present();
  const std::vector<unsigned char> frame = readFront();
  saveFrame(frame, kWidth, kHeight);

  const float sunTerm = std::cos(angle);
  const float toLamp[3] = {centreX - both[0].x, centreY - both[0].y, 3 - both[0].z};
  const float distance = std::sqrt(toLamp[0] * toLamp[0] + toLamp[1] * toLamp[1] + toLamp[2] * toLamp[2]);
  // The normal faces -z: its cosine with the way to the lamp is -z / distance, then the attenuation.
  const float lampTerm = (-toLamp[2] / distance) / (1 + 0.5f * distance);
  const float sunColor[3] = {0.5f, 0.6f, 0.7f}, lampColor[3] = {0.8f, 0.4f, 0.2f};
  const float vertex[3] = {0xC0 / 255.0f, 0xA0 / 255.0f, 0x80 / 255.0f};
  const float fogNear = (fogEnd - 5) / (fogEnd - fogStart);
  const unsigned int fogPacked = fog.value();
  for (unsigned int block = 0; block < 4; ++block) {
    SCOPED_TRACE(block);
    const D3DCOLOR texel = texels[block];
    // Blocks count across, then down: block 0 is read at (16, 16), block 3 at (24, 24), each the
    // middle of its 8 x 8 pixels.
    const unsigned int x = 16 + 8 * (block % 2), y = 16 + 8 * (block / 2);
    const unsigned char* near = &frame[(y * kWidth + x) * 4];
    // The far quad lies 24 pixels to the right of the near one, so this is the same block there.
    const unsigned char* beyond = &frame[(y * kWidth + x + 24) * 4];
    for (int c = 0; c < 3; ++c) {
      const int shift = 16 - 8 * c;
      const float texelC = ((texel >> shift) & 0xFF) / 255.0f;
      const float fogC = ((fogPacked >> shift) & 0xFF) / 255.0f;
      const float diffuse = sunColor[c] * sunTerm + lampColor[c] * lampTerm;
      const float expected = expectedChannel(0x40 / 255.0f, 0.5f, vertex[c], diffuse, texelC, fogNear, fogC);
      EXPECT_NEAR(near[2 - c], expected, 3) << "channel " << c;
      EXPECT_NEAR(beyond[2 - c], 255.0f * fogC, 3) << "past the fog's end, channel " << c;
    }
  }
  // The list was given pointers to both lights, so it goes while they still exist.
  list.reset();
}

TEST_F(LitFrameTest, EachLevelIsSampledAtItsSizeAndDrawsAgainAfterAResetWithoutRefilling) {
  // One colour for each level, so a pixel's colour tells which level was sampled.
  const D3DCOLOR colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  Draw::DX8Texture* texture = makeTexture(4);
  for (unsigned int level = 0; level < 4; ++level) {
    // The side doubles with each level: 1, 2, 4, 8, so level 3 takes 64 texels.
    std::vector<D3DCOLOR> texels((1u << level) * (1u << level), colors[level]);
    fill(texture, level, texels.data());
  }
  // Squares of 8, 4, 2 and 1 pixels: the texture's levels 3, 2, 1 and 0.
  std::vector<ScreenTexturedVertex> squares;
  // Each side equals that of the level it should show, one texel to a pixel, which is where
  // Direct3D picks that level.
  const float sides[4] = {8, 4, 2, 1};
  for (int i = 0; i < 4; ++i) {
    const float x = 4 + 12.0f * i, y = 4, s = sides[i];
    const std::vector<ScreenTexturedVertex> square = {
        {x, y, 0.5f, 1, 0, 0}, {x + s, y, 0.5f, 1, 1, 0}, {x, y + s, 0.5f, 1, 0, 1}, {x + s, y + s, 0.5f, 1, 1, 1}};
    squares.insert(squares.end(), square.begin(), square.end());
  }
  auto drawFrame = [&] {
    // The whole frame is set up again on each call, so it can be drawn after a reset, which throws
    // away the device's states.
    useVertices(squares, kScreenTexturedFormat);
    device_->setShaderStageStates(1, 0);
    texture->activate(0, Draw::kClamp);
    buffer_->setClearColor(0xFF000000);
    buffer_->clear(Draw::kClearTarget);
    for (UINT i = 0; i < 4; ++i) d3d_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * i, 2);
    device_->present();
    return readFront();
  };
  const std::vector<unsigned char> first = drawFrame();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Half a side in from the corner; the one-pixel square has only its corner pixel to read.
    const unsigned int inside = sides[i] > 1 ? static_cast<unsigned int>(sides[i] / 2) : 0;
    // Squares shrink as levels do, so square 0 shows level 3 and square 3 shows level 0.
    expectColor(first, 4 + 12 * i + inside, 4 + inside, colors[3 - i]);
  }
  D3D8Test::loseDevice(d3d_, 1);
  EXPECT_TRUE(device_->present());
  // The reset took the video copy. The texels live on in the system levels, from which the next
  // frame makes it again.
  EXPECT_EQ(texture->videoTexture(), nullptr);
  // Emptied here so that the copies counted below belong to the second frame alone.
  recorder().clear();
  EXPECT_EQ(drawFrame(), first);
  EXPECT_EQ(recorder().count("CopyRects"), 4u) << "every level uploaded from the system levels";
}

}  // namespace
}  // namespace DX8Testing
