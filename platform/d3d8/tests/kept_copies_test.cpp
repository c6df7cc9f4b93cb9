// What a device keeps between draws of unchanged buffers (their GL copies, their lit colours, their index
// ranges) must follow every change: what a lock writes, and every state that lighting reads. Each case draws
// twice, as the colours a draw lit are read from memory and those the next draw finds unchanged from GL.
#include <algorithm>
#include <cmath>
#include <functional>

#include "draw_fixture.h"

namespace D3D8Testing {
namespace {

// Position first, then normal: the order D3DFVF_XYZ | D3DFVF_NORMAL prescribes. The struct goes
// into the buffer byte for byte, 24 bytes a vertex, so a new field needs a matching flag in
// kLitPointFormat.
struct LitPoint {
  float x, y, z;
  float nx, ny, nz;
};
constexpr DWORD kLitPointFormat = D3DFVF_XYZ | D3DFVF_NORMAL;

// Six points along the middle row, one pixel each in clip space, in a static or a dynamic buffer.
class KeptCopiesTest : public DrawTest, public ::testing::WithParamInterface<DWORD> {
 protected:
  static constexpr int kPoints = 6;

  void SetUp() override {
    DrawTest::SetUp();
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    // The stage passes the vertex colour through alone, so each pixel read back is the lit colour
    // of one vertex.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    material_.Diffuse = {1, 1, 1, 1};
    material_.Ambient = {1, 1, 1, 1};
    device_->SetMaterial(&material_);
    light_.Type = D3DLIGHT_DIRECTIONAL;
    light_.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    // Shining along +z onto normals of -z, the light counts in full: every point is lit to the
    // ambient 0x20 / 255 plus 0.5.
    light_.Direction = {0, 0, 1};
    device_->SetLight(0, &light_);
    device_->LightEnable(0, TRUE);
    std::vector<LitPoint> points;
    for (int i = 0; i < kPoints; ++i) points.push_back({x(i), 0, 0.5f, 0, 0, -1});
    const UINT bytes = static_cast<UINT>(points.size() * sizeof(LitPoint));
    ASSERT_EQ(device_->CreateVertexBuffer(bytes, GetParam(), kLitPointFormat, D3DPOOL_DEFAULT, &buffer_), S_OK);
    writePoints(0, points);
    // The buffer stays bound for the whole test. Later locks write to it without setting the
    // stream again, so a draw has to notice the new contents by itself.
    device_->SetStreamSource(0, buffer_, sizeof(LitPoint));
    device_->SetVertexShader(kLitPointFormat);
  }

  // Runs from -0.75 for point 0 to 0.5 for point 5, in steps of a quarter.
  static float x(int point) { return -0.75f + 0.25f * static_cast<float>(point); }
  // Maps clip x from -1..1 to 0..kWidth: point 0 lies an eighth of the way across, point 5 three
  // quarters.
  static UINT column(int point) { return static_cast<UINT>((x(point) + 1) * kWidth / 2); }

  // Locks just the bytes of the given points, with no discard flag, so the rest of the buffer
  // keeps its contents. A failed assertion here leaves only this helper; the calling test goes on.
  void writePoints(UINT first, const std::vector<LitPoint>& points) {
    BYTE* memory = nullptr;
    const UINT bytes = static_cast<UINT>(points.size() * sizeof(LitPoint));
    ASSERT_EQ(buffer_->Lock(first * sizeof(LitPoint), bytes, &memory, 0), S_OK);
    std::memcpy(memory, points.data(), bytes);
    ASSERT_EQ(buffer_->Unlock(), S_OK);
  }

  // Draws points first to first + count - 1 (a fresh frame unless kept) and reads the frame back.
  std::vector<BYTE> drawPoints(UINT first = 0, UINT count = kPoints, bool clear = true) {
    if (clear) device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_POINTLIST, first, count), S_OK);
    return presentAndRead();
  }

  // Clamps the value to 1, scales it to 0..255 and repeats it in red, green and blue: 0x40 / 255
  // gives level 64 and the colour 0xFF404040.
  void expectGrey(const std::vector<BYTE>& frame, int point, float value) {
    SCOPED_TRACE(::testing::Message() << "point " << point);
    const int level = static_cast<int>(std::lround(std::min(value, 1.0f) * 255));
    expectNear(at(frame, column(point), kHeight / 2), 0xFF000000u | level * 0x010101u, 2);
  }

  D3DMATERIAL8 material_{};
  D3DLIGHT8 light_{};
};

// Must equal a channel of the ambient colour set in SetUp, as the material reflects ambient light
// in full.
constexpr float kAmbient = 0x20 / 255.0f;

// The first two draws make sure there is something kept before the first change. After each change
// one draw has to light again, and a second one, with nothing changed in between, has to give the
// same colours.
TEST_P(KeptCopiesTest, ADrawAfterAnyChangeThatLightingReadsLightsAgain) {
  for (int draw = 0; draw < 2; ++draw) expectGrey(drawPoints(), 0, kAmbient + 0.5f);
  // The changes add up, as none is undone by the loop. Each grey holds only after all the entries
  // before it, so moving or removing one alters the values expected later.
  struct Change {
    const char* what;
    std::function<void()> make;
    float grey;
  };
  const Change changes[] = {
      {"the light's colour",
       [&] {
         light_.Diffuse = {0.25f, 0.25f, 0.25f, 1};
         device_->SetLight(0, &light_);
       },
       kAmbient + 0.25f},
      {"the material",
       [&] {
         // A material colour above 1 must not be clamped before it is multiplied: 2 times the
         // light's 0.25 gives 0.5.
         material_.Diffuse = {2, 2, 2, 1};
         device_->SetMaterial(&material_);
       },
       kAmbient + 0.5f},
      {"the ambient light", [&] { device_->SetRenderState(D3DRS_AMBIENT, 0xFF404040); }, 0x40 / 255.0f + 0.5f},
      {"the world matrix, turned half round the x axis",
       [&] {
         // Turns the normals from -z to +z, away from the light, so only the ambient light is
         // left. The 1 in the last row brings the depth back into range: 0.5 becomes -0.5 + 1 =
         // 0.5.
         const D3DMATRIX turned = {{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 1, 1}}};
         device_->SetTransform(D3DTS_WORLD, &turned);
       },
       0x40 / 255.0f},
      {"the normals, written through a lock",
       [&] {
         // With the matrix back to the identity, the old normals would face the light again and
         // give 0x40 / 255 + 0.5. Ambient light alone therefore shows that the new normals were
         // read.
         const D3DMATRIX identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
         device_->SetTransform(D3DTS_WORLD, &identity);
         std::vector<LitPoint> points;
         for (int i = 0; i < kPoints; ++i) points.push_back({x(i), 0, 0.5f, 0, 0, 1});
         writePoints(0, points);
       },
       0x40 / 255.0f},
      {"the light, switched off", [&] { device_->LightEnable(0, FALSE); }, 0x40 / 255.0f},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    for (int draw = 0; draw < 2; ++draw) {
      const std::vector<BYTE> frame = drawPoints();
      for (int point = 0; point < kPoints; ++point) expectGrey(frame, point, change.grey);
    }
  }
}

TEST_P(KeptCopiesTest, DrawsOfPartsOfABufferAndOfAllOfItLightEveryVertexTheyDraw) {
  // These two draws light points 4 and 5, then point 0, and leave a gap: points 1 to 3 have not
  // been drawn when the lock rewrites 2 and 3.
  drawPoints(4, 2);
  drawPoints(0, 1);
  // Rewritten in the middle: the points there face away from the light.
  writePoints(2, {{x(2), 0, 0.5f, 0, 0, 1}, {x(3), 0, 0.5f, 0, 0, 1}});
  // Covers point 1, which was not rewritten, and point 2, which was. Point 3 is drawn for the
  // first time by the full draws below.
  drawPoints(1, 2);
  for (int draw = 0; draw < 2; ++draw) {
    const std::vector<BYTE> frame = drawPoints();
    for (int point = 0; point < kPoints; ++point) {
      expectGrey(frame, point, point == 2 || point == 3 ? kAmbient : kAmbient + 0.5f);
    }
  }
}

TEST_P(KeptCopiesTest, UnlitDrawsReadWhatTheLastLockWrote) {
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The colour comes from the texture factor, so the vertices decide only where a pixel appears.
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
  expectGrey(drawPoints(), 0, 0x80 / 255.0f);
  // The first point moves onto the last one's column.
  writePoints(0, {{x(kPoints - 1), 0, 0.5f, 0, 0, -1}});
  const std::vector<BYTE> frame = drawPoints();
  // Black is the clear colour: a draw from the old positions would still leave grey in this
  // column.
  expectGrey(frame, 0, 0);
  expectGrey(frame, kPoints - 1, 0x80 / 255.0f);
}

INSTANTIATE_TEST_SUITE_P(StaticAndDynamicBuffers, KeptCopiesTest,
                         ::testing::Values(DWORD{D3DUSAGE_WRITEONLY}, DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY}));

TEST_F(DrawTest, IndexedDrawsReadTheIndicesTheLastLockWrote) {
  // Indices 0 to 2 form a red triangle in the left half, 3 to 5 a green one in the right half. On
  // the middle row they span clip x -1 to -0.5 and 0.5 to 1, so the columns sampled at -0.75 and
  // 0.75 lie inside them.
  plainStates();
  useVertices(std::vector<ColorVertex>{{-1, -1, 0.5f, 0xFFFF0000},
                                       {-1, 1, 0.5f, 0xFFFF0000},
                                       {0, -1, 0.5f, 0xFFFF0000},
                                       {1, 1, 0.5f, 0xFF00FF00},
                                       {1, -1, 0.5f, 0xFF00FF00},
                                       {0, 1, 0.5f, 0xFF00FF00}},
              kColorVertexFormat);
  IDirect3DIndexBuffer8* indices = nullptr;
  // Six bytes hold the three 16-bit indices of one triangle.
  ASSERT_EQ(device_->CreateIndexBuffer(6, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices), S_OK);
  auto drawTriangle = [&](std::initializer_list<uint16_t> triangle) {
    BYTE* memory = nullptr;
    // An offset and size of 0 lock the whole buffer.
    EXPECT_EQ(indices->Lock(0, 0, &memory, 0), S_OK);
    std::memcpy(memory, triangle.begin(), 6);
    indices->Unlock();
    device_->SetIndices(indices, 0);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // The vertex range passed is 0 to 5 for both triangles, so the call is identical each time and
    // only the buffer's contents differ.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 0, 1), S_OK);
    return presentAndRead();
  };
  const UINT left = kWidth / 8, right = kWidth - kWidth / 8, middle = kHeight / 2;
  std::vector<BYTE> frame = drawTriangle({0, 1, 2});
  expectNear(at(frame, left, middle), 0xFFFF0000);
  expectNear(at(frame, right, middle), 0xFF000000);
  frame = drawTriangle({3, 4, 5});
  expectNear(at(frame, left, middle), 0xFF000000);
  expectNear(at(frame, right, middle), 0xFF00FF00);
  indices->Release();
}

// The first device leaves a colour array switched on in the window's context, reading red from its buffer; the
// second draws vertices without colours, which read white.
TEST_F(DrawTest, ADeviceMadeAfterAnotherOnTheSameWindowDrawsWhatItIsGiven) {
  // A triangle over the whole frame.
  const auto covering = [](auto vertex) {
    // The corners become (-1, -1), (-1, 3) and (3, -1). The long edge runs through (1, 1), so the
    // triangle covers the whole clip square.
    std::vector<decltype(vertex)> vertices(3, vertex);
    vertices[1].y = 3;
    vertices[2].x = 3;
    return vertices;
  };
  const auto draw = [&] {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
    return presentAndRead();
  };
  plainStates();
  useVertices(covering(ColorVertex{-1, -1, 0.5f, 0xFFFF0000}), kColorVertexFormat);
  expectNear(at(draw(), kWidth / 2, kHeight / 2), 0xFFFF0000);
  device_->Release();
  // The lambdas reach the device through this member, so after CreateDevice fills it again they
  // draw with the second device.
  device_ = nullptr;
  ASSERT_EQ(direct3D_->CreateDevice(0, D3DDEVTYPE_HAL, *window_->windowHandle(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &parameters_, &device_),
            S_OK);
  struct Position {
    float x, y, z;
  };
  // States belong to a device, so the new one has to be given them again.
  plainStates();
  useVertices(covering(Position{-1, -1, 0.5f}), D3DFVF_XYZ);
  expectNear(at(draw(), kWidth / 2, kHeight / 2), 0xFFFFFFFF);
}

}  // namespace
}  // namespace D3D8Testing
