/*
 * Checks the device and adapter calls that are not about pixels: reset rules, device loss, the
 * call recorder, buffer locks and answers taken from an adapter profile. The DrawTest cases use
 * the fixture's headless device and leave the cleanup of the test hooks to its TearDown. The
 * Direct3DTest cases have no fixture and put the adapter profile back themselves, since it is set
 * without naming a device and would carry over into later tests.
 */
#include "d3d8/ddraw.h"
#include "d3d8/winuser.h"
#include "draw_fixture.h"

namespace D3D8Testing {
namespace {

// Takes one blocking object at a time (the default-pool buffer, the colour target, the depth
// surface) and releases it before taking the next, so the three refusals have separate causes. The
// system-memory buffer is held throughout and must not stop the last reset.
TEST_F(DrawTest, ResetFailsWhileADefaultPoolBufferOrASwapChainSurfaceIsHeld) {
  IDirect3DVertexBuffer8* systemMemory = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, D3DFVF_XYZ, D3DPOOL_SYSTEMMEM, &systemMemory), S_OK);
  IDirect3DVertexBuffer8* videoMemory = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, &videoMemory), S_OK);
  ASSERT_EQ(device_->SetStreamSource(0, videoMemory, 12), S_OK);
  EXPECT_EQ(device_->Reset(&parameters_), D3DERR_INVALIDCALL);
  videoMemory->Release();
  IDirect3DSurface8* color = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(&color), S_OK);
  EXPECT_EQ(device_->Reset(&parameters_), D3DERR_INVALIDCALL);
  color->Release();
  IDirect3DSurface8* depth = nullptr;
  ASSERT_EQ(device_->GetDepthStencilSurface(&depth), S_OK);
  EXPECT_EQ(device_->Reset(&parameters_), D3DERR_INVALIDCALL);
  depth->Release();
  // Must succeed although the test never unbound stream 0: it gave up only its own reference to
  // the buffer.
  EXPECT_EQ(device_->Reset(&parameters_), S_OK);
  systemMemory->Release();
}

TEST_F(DrawTest, ALostDeviceFailsPresentsUntilItCanBeResetAndAResetRestoresTheDefaults) {
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The 2 is how many cooperative-level checks still answer lost: the first two below do, and the
  // third says a reset is possible. The present before them does not use one up.
  D3D8Test::loseDevice(device_, 2);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Draws and clears of a lost device do nothing and succeed.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), S_OK);
  // A size other than the fixture's 64 x 48 shows that the default viewport is rebuilt from the
  // new back buffer, just as lighting, switched off above, must read TRUE again.
  parameters_.BackBufferWidth = 32;
  parameters_.BackBufferHeight = 16;
  ASSERT_EQ(device_->Reset(&parameters_), S_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), S_OK);
  DWORD lighting = 0;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
  D3DVIEWPORT8 viewport{};
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 32u);
  EXPECT_EQ(viewport.Height, 16u);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(DrawTest, TheRecorderKeepsCallsWithTheirArgumentsAndInjectedFailuresAreGivenThenSpent) {
  D3D8Test::Recorder* recorder = D3D8Test::recorderOf(device_);
  ASSERT_NE(recorder, nullptr);
  // The comparison below is with the whole list, so anything already recorded has to go first.
  recorder->clear();
  D3D8Test::startRecording();
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  const std::vector<D3D8Test::Call> expected = {{"SetRenderState", {D3DRS_ZENABLE, D3DZB_FALSE}},
                                                {"SetTextureStageState", {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE}}};
  EXPECT_EQ(recorder->calls(), expected);
  EXPECT_EQ(recorder->count("SetRenderState"), 1u);

  // The next two calls of this name fail with the given code and the third goes through. Failed
  // calls are recorded as well, hence the count of 3 below.
  D3D8Test::injectFailure("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY, 2);
  IDirect3DVertexBuffer8* vertices = nullptr;
  EXPECT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vertices), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vertices), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(vertices, nullptr);
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vertices), S_OK);
  vertices->Release();
  EXPECT_EQ(recorder->count("CreateVertexBuffer"), 3u);
  D3D8Test::stopRecording();
  EXPECT_EQ(D3D8Test::recorderOf(nullptr), nullptr);
}

// The fixture's TearDown stops recording and this test never starts it, so ten thousand frames of
// calls must leave the list empty; a record kept regardless would grow with the running time of a
// program.
TEST_F(DrawTest, ADeviceThatDrawsManyFramesWithoutRecordingSwitchedOnKeepsAnEmptyRecord) {
  plainStates();
  useVertices<ColorVertex>({{-1, 1, 0.5f, 0xFFFF0000}, {1, 1, 0.5f, 0xFFFF0000}, {-1, -1, 0.5f, 0xFFFF0000}},
                           kColorVertexFormat);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);
  for (int frame = 0; frame < 10000; ++frame) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
    device_->BeginScene();
    device_->SetTexture(0, frame % 2 ? texture : nullptr);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    texture->UnlockRect(0);
    device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }
  device_->SetTexture(0, nullptr);
  texture->Release();
  EXPECT_TRUE(D3D8Test::recorderOf(device_)->calls().empty());
}

TEST_F(DrawTest, BuffersLockWithinTheirLengthAndSurfacesOfTheWrongSizeAreNotFilled) {
  IDirect3DVertexBuffer8* vertices = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(32, 0, 0, D3DPOOL_SYSTEMMEM, &vertices), S_OK);
  BYTE* data = nullptr;
  // 16 + 16 ends exactly at the buffer's 32 bytes, while 16 + 17 = 33 goes one past. The refused
  // lock must also null the pointer that this one filled in.
  EXPECT_EQ(vertices->Lock(16, 16, &data, 0), S_OK);
  EXPECT_EQ(vertices->Unlock(), S_OK);
  EXPECT_EQ(vertices->Lock(16, 17, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(data, nullptr);
  // An offset past the end is refused even with size 0. Neither failed lock holds the buffer, so
  // the unlock that follows has nothing to release and fails.
  EXPECT_EQ(vertices->Lock(40, 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vertices->Unlock(), D3DERR_INVALIDCALL);
  vertices->Release();
  IDirect3DSurface8* small = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &small), S_OK);
  EXPECT_EQ(device_->GetFrontBuffer(small), D3DERR_INVALIDCALL);
  small->Release();
  EXPECT_EQ(device_->CreateImageSurface(8, 8, D3DFMT_P8, &small), D3DERR_INVALIDCALL);
}

TEST(Direct3DTest, TheAdapterAnswersFromTheProfileAndDevicesNeedAWindow) {
  D3D8Test::AdapterProfile profile = D3D8Test::hostProfile();
  profile.displayMode = {800, 600, 0, D3DFMT_R5G6B5};
  // The profile knows a single depth format, D16, so the questions below about D24S8 and D15S1 are
  // refused by these two lists.
  profile.acceptedFormats = {{D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16}};
  profile.depthStencilMatches = {D3DFMT_D16};
  profile.caps.DevCaps = 0;
  D3D8Test::setAdapterProfile(profile);
  IDirect3D8* direct3D = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(direct3D, nullptr);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(direct3D->GetAdapterDisplayMode(0, &mode), S_OK);
  EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(mode.RefreshRate, 0u);
  EXPECT_EQ(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                        D3DFMT_D16),
            S_OK);
  EXPECT_EQ(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                        D3DFMT_D24S8),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(direct3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D15S1),
            D3DERR_NOTAVAILABLE);
  D3DCAPS8 caps{};
  ASSERT_EQ(direct3D->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), S_OK);
  EXPECT_EQ(caps.DevCaps, 0u);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);

  D3DPRESENT_PARAMETERS parameters = DrawTest::windowedParameters();
  // The non-null start value lets the null check below prove that the failed call wrote its
  // output.
  IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
  EXPECT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device), D3DERR_INVALIDCALL);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(Direct3DCreate8(220), nullptr);
  direct3D->Release();
  D3D8Test::resetAdapterProfile();
}

TEST(Direct3DTest, MemoryFiguresComeFromTheProfileAndTheCursorCallsCount) {
  D3D8Test::AdapterProfile profile = D3D8Test::hostProfile();
  // 24 << 30 needs more than 32 bits, so the check below also shows that dwTotalPhys does not cut
  // the figure; 32 << 20 fits the DWORD that the DirectDraw call fills.
  profile.physicalMemory = 24ull << 30;
  profile.videoMemory = 32u << 20;
  D3D8Test::setAdapterProfile(profile);
  MEMORYSTATUS status{};
  GlobalMemoryStatus(&status);
  EXPECT_EQ(status.dwTotalPhys, 24ull << 30);

  void* object = nullptr;
  EXPECT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), S_OK);
  auto* directDraw = static_cast<IDirectDraw7*>(object);
  DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY | DDSCAPS_PRIMARYSURFACE, 0, 0, 0};
  DWORD total = 0, free = 0;
  EXPECT_EQ(directDraw->GetAvailableVidMem(&caps, &total, &free), S_OK);
  EXPECT_EQ(total, 32u << 20);
  directDraw->Release();
  const GUID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(DirectDrawCreateEx(nullptr, &object, other, nullptr), E_NOINTERFACE);

  // The display count is shared by the whole process, so it is read first and the checks are
  // relative to it. The TRUE call and the null clip further down put the cursor back.
  const int shown = D3D8Test::cursorState().displayCount;
  EXPECT_EQ(ShowCursor(FALSE), shown - 1);
  const RECT area{1, 2, 30, 40};
  EXPECT_EQ(ClipCursor(&area), TRUE);
  EXPECT_TRUE(D3D8Test::cursorState().clipped);
  EXPECT_EQ(D3D8Test::cursorState().clip.right, 30);
  EXPECT_EQ(ShowCursor(TRUE), shown);
  ClipCursor(nullptr);
  EXPECT_FALSE(D3D8Test::cursorState().clipped);
  D3D8Test::resetAdapterProfile();
}

}  // namespace
}  // namespace D3D8Testing
