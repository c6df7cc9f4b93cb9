// A headless window of the "OS" driver and a device on it, with the helpers the drawing tests share: vertex
// buffers filled from tables, a present and a read-back of the frame.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d8/d3d8.h"
#include "d3d8/testing.h"
#include "jdevices/driver_manager.h"
#include "jsys/config.h"
#include "oswin32/os_window.h"

namespace D3D8Testing {

// The members match the layout of the format below: 12 bytes of position, the colour at 12, 16
// bytes in all. Struct and format must change together, as sizeof serves as the stride.
struct ColorVertex {
  float x, y, z;
  D3DCOLOR color;
};
constexpr DWORD kColorVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Positions are already in pixels: the format marks them as transformed, so the world, view and
// projection matrices do not apply. The colour sits at 16 and a vertex takes 20 bytes.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
constexpr DWORD kScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct Pixel {
  int red, green, blue, alpha;
};

class DrawTest : public ::testing::Test {
 public:
  static constexpr UINT kWidth = 64;
  static constexpr UINT kHeight = 48;

  static D3DPRESENT_PARAMETERS windowedParameters() {
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    return parameters;
  }

 protected:

  // The headless setting has to be in place before the window opens. A failed ASSERT here skips
  // the test body but still runs TearDown, which is why the pointers are checked there.
  void SetUp() override {
    JIF_PutConfigNumber("JDevices.Win32.Headless", 1);
    auto* driver = static_cast<J::OSDriver*>(J::DriverManager::lookup("OS", "Win32"));
    ASSERT_NE(driver, nullptr);
    window_ = driver->open(nullptr, "d3d8 test", 0, 0, kWidth, kHeight, false);
    ASSERT_TRUE(window_ && window_->isOpen());
    direct3D_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3D_, nullptr);
    parameters_ = windowedParameters();
    ASSERT_EQ(direct3D_->CreateDevice(0, D3DDEVTYPE_HAL, *window_->windowHandle(),
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters_, &device_),
              S_OK);
  }

  // Releases the buffer, then the device, then the interface; the window goes after them, as a
  // member destroyed with the fixture. The last three calls undo hooks that would otherwise reach
  // the next test.
  void TearDown() override {
    if (buffer_) buffer_->Release();
    if (device_) device_->Release();
    if (direct3D_) direct3D_->Release();
    D3D8Test::stopRecording();
    D3D8Test::clearInjectedFailures();
    D3D8Test::resetAdapterProfile();
  }

  // A buffer holding the vertices, made the stream source with the format.
  template <class Vertex>
  void useVertices(const std::vector<Vertex>& vertices, DWORD format, D3DPOOL pool = D3DPOOL_DEFAULT) {
    if (buffer_) buffer_->Release();
    // Cleared at once so that a failed creation below cannot leave TearDown a pointer already
    // released.
    buffer_ = nullptr;
    const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
    ASSERT_EQ(device_->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, format, pool, &buffer_), S_OK);
    BYTE* memory = nullptr;
    // Offset and size 0 lock the whole buffer.
    ASSERT_EQ(buffer_->Lock(0, 0, &memory, 0), S_OK);
    std::memcpy(memory, vertices.data(), bytes);
    ASSERT_EQ(buffer_->Unlock(), S_OK);
    ASSERT_EQ(device_->SetStreamSource(0, buffer_, sizeof(Vertex)), S_OK);
    // In this API a vertex format code serves as the shader handle for fixed-function vertices.
    ASSERT_EQ(device_->SetVertexShader(format), S_OK);
  }

  // Unlit, uncull, vertex colours straight through the first stage.
  void plainStates() {
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }

  // Presents and reads the frame back, rows from the top, B G R A bytes a pixel.
  std::vector<BYTE> presentAndRead() {
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    return readFront();
  }

  // Uses EXPECT because ASSERT cannot stand in a function that returns a value; without a surface
  // the frame comes back empty.
  std::vector<BYTE> readFront() {
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(device_->CreateImageSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, &surface), S_OK);
    if (!surface) return {};
    EXPECT_EQ(device_->GetFrontBuffer(surface), S_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
    const BYTE* bytes = static_cast<const BYTE*>(locked.pBits);
    std::vector<BYTE> frame(bytes, bytes + kWidth * kHeight * 4);
    surface->UnlockRect();
    surface->Release();
    return frame;
  }

  // A row is 64 * 4 = 256 bytes, so pixel (2, 1) starts at byte 264. The bytes run B, G, R, A,
  // hence the order of the indices.
  static Pixel at(const std::vector<BYTE>& frame, UINT x, UINT y) {
    const BYTE* p = &frame[(y * kWidth + x) * 4];
    return {p[2], p[1], p[0], p[3]};
  }

  // Alpha is not compared. The default tolerance of 2 leaves room for rounding; tests that need
  // exact colours pass 0.
  static void expectNear(const Pixel& pixel, D3DCOLOR color, int tolerance = 2) {
    EXPECT_NEAR(pixel.red, static_cast<int>((color >> 16) & 0xFF), tolerance);
    EXPECT_NEAR(pixel.green, static_cast<int>((color >> 8) & 0xFF), tolerance);
    EXPECT_NEAR(pixel.blue, static_cast<int>(color & 0xFF), tolerance);
  }

  Utils::Ref<Draw::OSWindow> window_;
  IDirect3D8* direct3D_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  IDirect3DVertexBuffer8* buffer_ = nullptr;
  D3DPRESENT_PARAMETERS parameters_{};
};

}  // namespace D3D8Testing
