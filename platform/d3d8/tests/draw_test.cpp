/*
 * Draws small scenes of known geometry and compares single pixels of the frame with colours worked
 * out by hand. In the fixture's tests, vertices go through useVertices into a buffer, a draw call
 * puts them into the back buffer, and presentAndRead presents it and copies the front buffer out
 * for at and expectNear. The window tests do without the fixture: they switch the headless setting
 * off to open a window on the display, skip themselves where there is none, and compare what the
 * window shows with the expected colour or with a headless run.
 */
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

#include "draw_fixture.h"
#include "jkit_testing/config_environment.h"

namespace D3D8Testing {
namespace {

// Registered during static initialisation, so it is in place before the tests run without a main
// function here having to do it. Google Test takes ownership of the object and deletes it.
const ::testing::Environment* const theConfig =
    ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;
constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr D3DCOLOR kGrey = 0xFF404040;

// Writes the frame as a binary PPM where JKIT_SAVE_FRAME names a file, for looking at by eye.
void saveFrame(const std::vector<BYTE>& frame, UINT width, UINT height) {
  // Saving is optional: with the variable unset or the file not writable the function returns
  // quietly and the test goes on.
  const char* path = std::getenv("JKIT_SAVE_FRAME");
  if (!path) return;
  FILE* file = std::fopen(path, "wb");
  if (!file) return;
  std::fprintf(file, "P6 %u %u 255\n", width, height);
  for (UINT i = 0; i < width * height; ++i) {
    // The frame holds B, G, R, A and PPM wants R, G, B, so the bytes are swapped and alpha is
    // dropped.
    const BYTE rgb[3] = {frame[4 * i + 2], frame[4 * i + 1], frame[4 * i]};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
}

TEST_F(DrawTest, AVertexColouredTriangleListReadsBackWithItsColours) {
  plainStates();
  // Two triangles in clip space: a red one on the left half, a green one on the right, a blue band at the
  // bottom; the projection is the identity.
  useVertices<ColorVertex>({{-1, 1, 0.5f, kRed},
                            {0, 1, 0.5f, kRed},
                            {-1, -0.5f, 0.5f, kRed},
                            {1, 1, 0.5f, kGreen},
                            {1, -0.5f, 0.5f, kGreen},
                            {0, 1, 0.5f, kGreen},
                            {-1, -0.5f, 0.5f, kBlue},
                            {1, -0.5f, 0.5f, kBlue},
                            {-1, -1, 0.5f, kBlue}},
                           kColorVertexFormat);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGrey, 1.0f, 0), S_OK);
  ASSERT_EQ(device_->BeginScene(), S_OK);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 3), S_OK);
  ASSERT_EQ(device_->EndScene(), S_OK);
  // Column x lies at clip x / 32 - 1 and row y at 1 - y / 24. The last sample below, (28, 30), is
  // at (-0.125, -0.25); at that height the red edge is at x = -0.83 and the green one at 0.83, so
  // the point lies in the gap between them.
  const std::vector<BYTE> frame = presentAndRead();
  saveFrame(frame, kWidth, kHeight);
  // Top rows are the top of the picture: y = 1 in clip space.
  expectNear(at(frame, 2, 2), kRed);
  expectNear(at(frame, kWidth - 3, 2), kGreen);
  expectNear(at(frame, 2, kHeight - 3), kBlue);
  // Below the red triangle's hypotenuse and above the band: the clear colour.
  expectNear(at(frame, kWidth / 2 - 4, kHeight / 2 + 6), kGrey);
}

TEST_F(DrawTest, ScreenVerticesCoverThePixelsWhoseCentresTheyHoldFromTheTopLeft) {
  plainStates();
  // A rectangle from (2, 1) to (6, 4) in pixels: pixels 2 to 5 across and 1 to 3 down, centres on whole
  // coordinates.
  useVertices<ScreenVertex>({{2, 1, 0.5f, 1, kRed}, {6, 1, 0.5f, 1, kRed}, {2, 4, 0.5f, 1, kRed},
                             {6, 4, 0.5f, 1, kRed}},
                            kScreenVertexFormat);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), S_OK);
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
  const std::vector<BYTE> frame = presentAndRead();
  // The scan of 8 x 6 pixels goes beyond the rectangle on all four sides, so a shift by one pixel
  // in either direction shows up.
  for (UINT y = 0; y < 6; ++y) {
    for (UINT x = 0; x < 8; ++x) {
      SCOPED_TRACE(::testing::Message() << "pixel " << x << ", " << y);
      // Centres on the left edge (x = 2) and the top edge (y = 1) belong to the rectangle, those
      // on the right (x = 6) and bottom (y = 4) do not: 4 x 3 = 12 red pixels.
      const bool inside = x >= 2 && x <= 5 && y >= 1 && y <= 3;
      expectNear(at(frame, x, y), inside ? kRed : 0xFF000000, 0);
    }
  }
}

TEST_F(DrawTest, EveryPrimitiveTypeDraws) {
  plainStates();
  struct Case {
    D3DPRIMITIVETYPE type;
    UINT primitives;
    std::vector<ScreenVertex> vertices;
    UINT x, y;  // a pixel it covers
  };
  // Where a case has two primitives, the sampled pixel belongs to the second, so a draw that took
  // too few vertices would fail. In the strip, (25, 25) is outside the first triangle, whose
  // points have x + y up to 30; in the fan, (5, 25) is below the diagonal that ends the first
  // triangle.
  const std::vector<Case> cases = {
      {D3DPT_POINTLIST, 2, {{3, 3, 0, 1, kGreen}, {10, 10, 0, 1, kGreen}}, 10, 10},
      {D3DPT_LINELIST, 1, {{0, 5.0f, 0, 1, kGreen}, {20, 5.0f, 0, 1, kGreen}}, 10, 5},
      {D3DPT_LINESTRIP, 2, {{0, 8, 0, 1, kGreen}, {20, 8, 0, 1, kGreen}, {20, 30, 0, 1, kGreen}}, 20, 20},
      {D3DPT_TRIANGLELIST, 1, {{0, 0, 0, 1, kGreen}, {30, 0, 0, 1, kGreen}, {0, 30, 0, 1, kGreen}}, 5, 5},
      {D3DPT_TRIANGLESTRIP, 2,
       {{0, 0, 0, 1, kGreen}, {30, 0, 0, 1, kGreen}, {0, 30, 0, 1, kGreen}, {30, 30, 0, 1, kGreen}}, 25, 25},
      {D3DPT_TRIANGLEFAN, 2,
       {{0, 0, 0, 1, kGreen}, {30, 0, 0, 1, kGreen}, {30, 30, 0, 1, kGreen}, {0, 30, 0, 1, kGreen}}, 5, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    useVertices(c.vertices, kScreenVertexFormat);
    // The depth buffer is not cleared between the cases. All vertices lie at depth 0, the nearest
    // value, so under the default less-or-equal test no depth left by an earlier case can reject
    // them.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), S_OK);
    ASSERT_EQ(device_->DrawPrimitive(c.type, 0, c.primitives), S_OK);
    const std::vector<BYTE> frame = presentAndRead();
    expectNear(at(frame, c.x, c.y), kGreen, 0);
    // The far corner is outside all the shapes and shows that the draw did not spill over the
    // frame.
    expectNear(at(frame, kWidth - 1, kHeight - 1), 0xFF000000, 0);
  }
}

// Buffers and a texture of the platform's interfaces that no device made.
template <class Interface>
struct Foreign : Interface {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The counts are constant because the test keeps these objects on the stack: a release must
  // never delete them.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
};

// The vertex and index buffer interfaces differ here only in the description type, so one template
// covers both.
template <class Interface, class Desc>
struct ForeignBuffer final : Foreign<Interface> {
  HRESULT Lock(UINT, UINT, BYTE**, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT Unlock() override { return D3DERR_INVALIDCALL; }
  HRESULT GetDesc(Desc*) override { return D3DERR_INVALIDCALL; }
};

struct ForeignTexture final : Foreign<IDirect3DTexture8> {
  DWORD GetLevelCount() override { return 1; }
  HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetSurfaceLevel(UINT, IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
  HRESULT LockRect(UINT, D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT UnlockRect(UINT) override { return D3DERR_INVALIDCALL; }
};

TEST_F(DrawTest, BuffersAndTexturesNoDeviceMadeAreRefusedAndTheDrawKeepsItsOwn) {
  plainStates();
  useVertices<ColorVertex>({{0, 0, 0.5f, kBlue}, {1, 0, 0.5f, kBlue}, {0, 1, 0.5f, kBlue}, {1, 1, 0.5f, kBlue}},
                           kColorVertexFormat);
  ForeignBuffer<IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC> vertices;
  ForeignBuffer<IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC> indices;
  ForeignTexture texture;
  // The stride is the one the real buffer uses, so the refusal must come from the object itself
  // and not from its size.
  EXPECT_EQ(device_->SetStreamSource(0, &vertices, sizeof(ColorVertex)), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetIndices(&indices, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTexture(0, &texture), D3DERR_INVALIDCALL);
  // Doubles the unit square and moves it by -1, so x from 0..1 becomes 2x - 1 = -1..1 and it fills
  // the frame. The middle pixel is then blue only if the fixture's buffer is still the stream
  // source.
  const D3DMATRIX world = {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}, {-1, -1, 0, 1}}};
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &world), S_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
  expectNear(at(presentAndRead(), kWidth / 2, kHeight / 2), kBlue, 0);
}

TEST_F(DrawTest, IndexedDrawsUseTheBaseVertexAndRefuseIndicesOutsideTheBuffers) {
  plainStates();
  useVertices<ScreenVertex>({{0, 0, 0, 1, kRed}, {0, 0, 0, 1, kRed}, {0, 0, 0, 1, kBlue}, {40, 0, 0, 1, kBlue},
                             {0, 40, 0, 1, kBlue}},
                            kScreenVertexFormat);
  IDirect3DIndexBuffer8* indices = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices), S_OK);
  BYTE* memory = nullptr;
  ASSERT_EQ(indices->Lock(0, 0, &memory, 0), S_OK);
  // Two triangles share the buffer: indices 0, 1, 2 from start 0, which are good, and 0, 1, 7 from
  // start 3, which are not.
  const uint16_t values[6] = {0, 1, 2, 0, 1, 7};
  std::memcpy(memory, values, sizeof values);
  indices->Unlock();
  ASSERT_EQ(device_->SetIndices(indices, 2), S_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), S_OK);
  // Base vertex 2 turns indices 0, 1, 2 into vertices 2, 3, 4, the blue triangle. Without the
  // base, the three vertices would all lie at the origin and nothing would be drawn.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), S_OK);
  // Index 7 with base vertex 2 names vertex 9 of 5.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 3, 1), D3DERR_INVALIDCALL);
  // A triangle from start 4 needs indices 4 to 6, but the buffer ends with index 5.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 4, 1), D3DERR_INVALIDCALL);
  // The base vertex puts the last three vertices past the buffer's end.
  ASSERT_EQ(device_->SetIndices(indices, 3), S_OK);
  // From base 3, indices 0, 1, 2 name vertices 3, 4 and 5, and the buffer's last vertex is 4.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3DERR_INVALIDCALL);
  // The three refused draws must have left the picture of the first one as it was.
  const std::vector<BYTE> frame = presentAndRead();
  expectNear(at(frame, 5, 5), kBlue, 0);
  indices->Release();
}

TEST_F(DrawTest, CullingDepthAndTheTextureFactorActOnTheDraw) {
  plainStates();
  // Clockwise on the screen: kept under the default counter-clockwise culling, dropped under clockwise.
  const std::vector<ScreenVertex> clockwise = {{0, 0, 0.5f, 1, kRed}, {30, 0, 0.5f, 1, kRed}, {0, 30, 0.5f, 1, kRed}};
  useVertices(clockwise, kScreenVertexFormat);
  for (DWORD cull : {D3DCULL_CCW, D3DCULL_CW}) {
    device_->SetRenderState(D3DRS_CULLMODE, cull);
    // Clearing before each pass keeps the red of the first from hiding that the second drew
    // nothing.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    expectNear(at(presentAndRead(), 5, 5), cull == D3DCULL_CCW ? kRed : 0xFF000000, 0);
  }
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // A nearer green triangle first, then the red one behind it: the depth test keeps green.
  useVertices<ScreenVertex>({{0, 0, 0.2f, 1, kGreen}, {30, 0, 0.2f, 1, kGreen}, {0, 30, 0.2f, 1, kGreen},
                             {0, 0, 0.6f, 1, kRed}, {30, 0, 0.6f, 1, kRed}, {0, 30, 0.6f, 1, kRed}},
                            kScreenVertexFormat);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
  expectNear(at(presentAndRead(), 5, 5), kGreen, 0);
  // The texture factor as the first stage's colour.
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF2080C0);
  // The green triangle left depth 0.2 here, which would reject the triangle at 0.6 drawn next.
  // That draw starts at vertex 3, the red triangle, so the factor's colour must replace both the
  // green below and the red of its vertices.
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 1);
  expectNear(at(presentAndRead(), 5, 5), 0xFF2080C0);
}

TEST_F(DrawTest, TransformsPassRowVectorMatricesAndTheViewportPlacesTheResult) {
  plainStates();
  // A unit square at the origin, moved by a world translation and shown through a viewport of the right half.
  useVertices<ColorVertex>({{0, 0, 0.5f, kBlue}, {1, 0, 0.5f, kBlue}, {0, 1, 0.5f, kBlue}, {1, 1, 0.5f, kBlue}},
                           kColorVertexFormat);
  // The translation sits in the fourth row, as row vectors need it: the corner (0, 0) goes to
  // (-0.5, -0.5) and (1, 1) to (0.5, 0.5).
  const D3DMATRIX world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-0.5f, -0.5f, 0, 1}}};
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &world), S_OK);
  const D3DVIEWPORT8 rightHalf = {kWidth / 2, 0, kWidth / 2, kHeight, 0, 1};
  ASSERT_EQ(device_->SetViewport(&rightHalf), S_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  const D3DVIEWPORT8 whole = {0, 0, kWidth, kHeight, 0, 1};
  device_->SetViewport(&whole);
  const std::vector<BYTE> frame = presentAndRead();
  // The square covers the middle half of the viewport in both directions: x 40..55, y 12..35.
  expectNear(at(frame, 3 * kWidth / 4, kHeight / 2), kBlue, 0);
  // The three black samples lie left of the square (x = 36), above it (y = 4) and in the half of
  // the window that the viewport leaves out (x = 16).
  expectNear(at(frame, kWidth / 2 + 4, kHeight / 2), 0xFF000000, 0);
  expectNear(at(frame, 3 * kWidth / 4, 4), 0xFF000000, 0);
  expectNear(at(frame, kWidth / 4, kHeight / 2), 0xFF000000, 0);
}

TEST_F(DrawTest, EachDrawTakesTheViewportAndProjectionSetBeforeItThoughTheyComeBackToEarlierOnes) {
  plainStates();
  // The squares share depth 0.5 and overlap, and only the colour is cleared, so the order of the
  // draws alone has to decide which one is seen.
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  const D3DMATRIX world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-0.5f, -0.5f, 0, 1}}};
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &world), S_OK);
  const D3DVIEWPORT8 leftHalf = {0, 0, kWidth / 2, kHeight, 0, 1};
  const D3DVIEWPORT8 rightHalf = {kWidth / 2, 0, kWidth / 2, kHeight, 0, 1};
  const D3DMATRIX identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const D3DMATRIX halved = {{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // The unit square covers the middle half of its viewport, and a quarter once the projection halves it.
  const auto square = [&](D3DCOLOR color, const D3DVIEWPORT8& viewport, const D3DMATRIX& projection) {
    // Each call gives up the buffer of the previous draw before the frame is presented, so that
    // draw must not depend on the caller keeping it.
    useVertices<ColorVertex>({{0, 0, 0.5f, color}, {1, 0, 0.5f, color}, {0, 1, 0.5f, color}, {1, 1, 0.5f, color}},
                             kColorVertexFormat);
    ASSERT_EQ(device_->SetViewport(&viewport), S_OK);
    ASSERT_EQ(device_->SetTransform(D3DTS_PROJECTION, &projection), S_OK);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
  };
  // The third draw returns to the first viewport but with another projection. Blue covers x 8..23
  // and y 12..35, red x 12..19 and y 18..29 on top of it, and green x 40..55. A stale viewport
  // would put red on the right, and a stale projection would let it cover blue entirely.
  square(kBlue, leftHalf, identity);
  square(kGreen, rightHalf, identity);
  square(kRed, leftHalf, halved);
  const D3DVIEWPORT8 whole = {0, 0, kWidth, kHeight, 0, 1};
  device_->SetViewport(&whole);
  const std::vector<BYTE> frame = presentAndRead();
  expectNear(at(frame, kWidth / 4, kHeight / 2), kRed, 0);
  // Column 9 is inside blue but left of red; the next sample, row 13, is inside blue but above
  // red.
  expectNear(at(frame, kWidth / 8 + 1, kHeight / 2), kBlue, 0);
  expectNear(at(frame, kWidth / 4, kHeight / 4 + 1), kBlue, 0);
  expectNear(at(frame, 3 * kWidth / 4, kHeight / 2), kGreen, 0);
  expectNear(at(frame, kWidth / 2 + 2, kHeight / 2), 0xFF000000, 0);
}

// The pixel at the middle of the window's drawing buffer as it was last swapped onto the window (the
// software rasteriser keeps it), as 0xAARRGGBB.
D3DCOLOR windowMiddle() {
  unsigned char rgba[4] = {0, 0, 0, 0};
  // Framebuffer 0 is the window's own, so a GL context for the window must be current. GL counts
  // rows from the bottom, which makes no difference here as the test fills the whole window with
  // one colour.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(DrawTest::kWidth / 2, DrawTest::kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Alpha is forced to opaque so that the result compares equal to the colour constants.
  return 0xFF000000u | (D3DCOLOR{rgba[0]} << 16) | (D3DCOLOR{rgba[1]} << 8) | D3DCOLOR{rgba[2]};
}

// The window takes the back buffer as the scene ends, while the caller waits for the display; a call
// between the scene's end and the present is not lost.
TEST(WindowDrawTest, TheWindowShowsTheSceneAndWhatWasDrawnAfterItsEnd) {
  auto* driver = static_cast<J::OSDriver*>(J::DriverManager::lookup("OS", "Win32"));
  ASSERT_NE(driver, nullptr);
  // The setting matters while the window opens. It goes back to 1 right after, before the skip
  // below, so that later windows are headless whichever way this test ends.
  JIF_PutConfigNumber("JDevices.Win32.Headless", 0);
  Utils::Ref<Draw::OSWindow> window =
      driver->open(nullptr, "d3d8 window test", 0, 0, DrawTest::kWidth, DrawTest::kHeight, false);
  JIF_PutConfigNumber("JDevices.Win32.Headless", 1);
  if (!window || window->isHeadless() || !window->isOpen()) GTEST_SKIP() << "no display server here";
  IDirect3D8* direct3D = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters = DrawTest::windowedParameters();
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, *window->windowHandle(), 0, &parameters, &device), S_OK);
  // One frame of the sequence: the colour cleared inside the scene, whether a green clear follows
  // the scene's end, and the colour the window must then show.
  struct Presented {
    D3DCOLOR inScene;
    bool clearedAfterEnd;
    D3DCOLOR shown;
  };
  // The middle frame is the hard one: the window may already have taken red when the green clear
  // comes, and must still show green. The plain frames around it check the usual path before and
  // after such a late call.
  for (const Presented& frame : {Presented{kRed, false, kRed}, Presented{kRed, true, kGreen},
                                 Presented{kBlue, false, kBlue}}) {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, frame.inScene, 1.0f, 0);
    device->EndScene();
    if (frame.clearedAfterEnd) device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(windowMiddle(), frame.shown) << std::hex << frame.inScene << " " << frame.clearedAfterEnd;
  }
  device->Release();
  direct3D->Release();
}

}  // namespace
}  // namespace D3D8Testing

namespace D3D8Testing {
namespace {

// The frame of the vertex-coloured triangle drawn on a device over the window.
std::vector<BYTE> drawnOn(Draw::OSWindow* window) {
  // Builds an interface and a device of its own and releases them before returning, so two calls
  // share nothing but the code. If the device cannot be created, the failure is reported and the
  // frame stays empty.
  IDirect3D8* direct3D = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters = DrawTest::windowedParameters();
  IDirect3DDevice8* device = nullptr;
  EXPECT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, *window->windowHandle(), 0, &parameters, &device), S_OK);
  std::vector<BYTE> frame;
  if (device) {
    // Three different corner colours give a gradient, so comparing two frames also compares
    // interpolation. The corners run clockwise on the screen, which the default culling keeps.
    const ColorVertex triangle[3] = {{-1, 1, 0.5f, 0xFFFF0000}, {1, 1, 0.5f, 0xFF00FF00}, {-1, -1, 0.5f, 0xFF0000FF}};
    IDirect3DVertexBuffer8* buffer = nullptr;
    device->CreateVertexBuffer(sizeof triangle, 0, kColorVertexFormat, D3DPOOL_SYSTEMMEM, &buffer);
    BYTE* memory = nullptr;
    buffer->Lock(0, 0, &memory, 0);
    std::memcpy(memory, triangle, sizeof triangle);
    buffer->Unlock();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetStreamSource(0, buffer, sizeof(ColorVertex));
    device->SetVertexShader(kColorVertexFormat);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    IDirect3DSurface8* surface = nullptr;
    device->CreateImageSurface(DrawTest::kWidth, DrawTest::kHeight, D3DFMT_A8R8G8B8, &surface);
    device->GetFrontBuffer(surface);
    D3DLOCKED_RECT locked{};
    surface->LockRect(&locked, nullptr, 0);
    frame.assign(static_cast<BYTE*>(locked.pBits),
                 static_cast<BYTE*>(locked.pBits) + DrawTest::kWidth * DrawTest::kHeight * 4);
    surface->UnlockRect();
    surface->Release();
    buffer->Release();
    device->Release();
  }
  direct3D->Release();
  return frame;
}

TEST(WindowDrawTest, AWindowOnTheDisplayShowsTheFrameDrawnHeadless) {
  auto* driver = static_cast<J::OSDriver*>(J::DriverManager::lookup("OS", "Win32"));
  ASSERT_NE(driver, nullptr);
  JIF_PutConfigNumber("JDevices.Win32.Headless", 0);
  Utils::Ref<Draw::OSWindow> window =
      driver->open(nullptr, "d3d8 window test", 0, 0, DrawTest::kWidth, DrawTest::kHeight, false);
  if (!window || window->isHeadless() || !window->isOpen()) GTEST_SKIP() << "no display server here";
  const std::vector<BYTE> shown = drawnOn(window.get());
  // The first window stays open; only the one opened next is affected by the change.
  JIF_PutConfigNumber("JDevices.Win32.Headless", 1);
  Utils::Ref<Draw::OSWindow> headless =
      driver->open(nullptr, "d3d8 headless test", 0, 0, DrawTest::kWidth, DrawTest::kHeight, false);
  // Without this check the comparison could be between two windows on the display and prove
  // nothing.
  ASSERT_TRUE(headless && headless->isHeadless());
  // Compares all 64 * 48 * 4 = 12288 bytes exactly, alpha included, with no tolerance.
  EXPECT_EQ(shown, drawnOn(headless.get()));
}

}  // namespace
}  // namespace D3D8Testing
