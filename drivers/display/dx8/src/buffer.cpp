/*
 * Ties a window to the Direct3D device: opens it, picks the surface formats, paces and presents
 * frames, and brings the device back after a loss, a resize or a mode change. The constructor
 * fills in the device's own present parameters, which DX8DisplayDevice::setBuffer later hands to
 * CreateDevice. Each path to Reset keeps one order: drop the surfaces, release the device's
 * resources, Reset, then restore and activate. A scene stays open from restore, or from the end of
 * one present, until the next present ends it.
 */
#include "jdisplaydx8/buffer.h"

#include "d3d8/winuser.h"
#include "jdevices/driver_manager.h"
#include "jdisplaydx8/display_device.h"
#include "jdisplaydx8/frame_clock.h"
#include "jsys/environment.h"
#include "oswin32/os_window.h"
#include "render_category.h"

namespace Draw {

namespace {

const char kBufferSource[] = "drivers/display/dx8/dxbuffer";
constexpr uint32_t kWindowEventKind = 4;

void logBufferError(int line, const char* text) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, renderCategory(), -3, kBufferSource, line, "%s", text);
}

}  // namespace

DX8Buffer::DX8Buffer(DX8DisplayDevice* device, unsigned int width, unsigned int height, bool window)
    : device_(device), width_(width), height_(height), clearColor_(0), window_(window), stencil_(false) {}

void DX8Buffer::scale(float out[2]) {
  out[0] = 1.0f;
  out[1] = 1.0f;
}

void DX8Buffer::size(unsigned int out[2]) {
  out[0] = width_;
  out[1] = height_;
}

// Returns true on failure, as check does, and also without a device. Direct3D's flags are 1 for
// colour, 2 for depth and 4 for stencil; Clear fails when asked for a stencil the buffer lacks, so
// flags of 7 become 3 then.
bool DX8Buffer::clear(unsigned int flags) {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!d3d) return true;
  return device_->check(d3d->Clear(0, nullptr, flags & (stencil_ ? 7u : 3u), clearColor_, 1.0f, 0), "clear");
}

DX8BackBuffer::DX8BackBuffer(DX8DisplayDevice* device, WindowInfo* window, const char* name, unsigned int width,
                             unsigned int height, unsigned int depth, bool fullScreen)
    : DX8Buffer(device, width, height, true), colorSurface_(nullptr), depthSurface_(nullptr), depth_(depth),
      scale_{1.0f, 1.0f}, frameTime_(1.0f / 60.0f), lastPresent_(0), fullScreen_(fullScreen),
      cursorPending_(true) {
  D3DPRESENT_PARAMETERS& parameters = device_->presentParameters();
  parameters.BackBufferWidth = width;
  parameters.BackBufferHeight = height;
  parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
  parameters.hDeviceWindow = nullptr;
  parameters.Windowed = fullScreen ? FALSE : TRUE;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.Flags = 0;
  chooseFormats();
  auto* driver = dynamic_cast<J::OSDriver*>(J::DriverManager::lookup("OS", "Win32"));
  // Without a driver or an open window the object still exists, but windowHandle returns null.
  if (!driver) {
    logBufferError(__LINE__, "Draw::DX8DisplayDevice: can't find Win32 OS Driver");
    return;
  }
  osWindow_ = driver->open(window, name, 0, 0, width, height, fullScreen);
  if (!osWindow_ || !osWindow_->isOpen()) {
    logBufferError(__LINE__, "Draw::DX8DisplayDevice: can't open Win32 OS device");
    return;
  }
  osWindow_->addEventHandler(&onWindowEvent, this, kWindowEventKind, "DX8 display window event handler");
  parameters.hDeviceWindow = windowHandle();
}

// The handler holds this object as its context, so it is removed first; a later event would reach
// a destroyed buffer.
DX8BackBuffer::~DX8BackBuffer() {
  if (osWindow_) osWindow_->removeEventHandler(&onWindowEvent, this, kWindowEventKind);
  releaseSurfaces();
  osWindow_ = nullptr;
}

OSWindow* DX8BackBuffer::osDevice() { return osWindow_.get(); }

HWND DX8BackBuffer::windowHandle() {
  return osWindow_ && osWindow_->isOpen() ? *osWindow_->windowHandle() : nullptr;
}

// Reads Windowed, which must be set beforehand. A window has to share the desktop's format, while
// full screen takes 16 or 32 bits from depth_. Depth formats are tried in order until one passes
// both checks; if none does, the last candidate, D16, stays in the parameters and stencil_ stays
// false.
void DX8BackBuffer::chooseFormats() {
  D3DPRESENT_PARAMETERS& parameters = device_->presentParameters();
  IDirect3D8* direct3D = device_->direct3D();
  D3DDISPLAYMODE mode{};
  if (direct3D) direct3D->GetAdapterDisplayMode(device_->adapter(), &mode);
  if (parameters.Windowed) {
    parameters.BackBufferFormat = mode.Format;
    parameters.BackBufferCount = 1;
    parameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
  } else {
    parameters.BackBufferFormat = depth_ == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 2;
    parameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
  }
  parameters.FullScreen_RefreshRateInHz = 0;
  stencil_ = false;
  static const D3DFORMAT kSixteenBit[] = {D3DFMT_D15S1, D3DFMT_D16};
  static const D3DFORMAT kOthers[] = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D24X8, D3DFMT_D16};
  const bool sixteenBit = parameters.BackBufferFormat == D3DFMT_R5G6B5;
  const D3DFORMAT* candidates = sixteenBit ? kSixteenBit : kOthers;
  const int count = sixteenBit ? 2 : 4;
  // Candidates with stencil bits come first, so the index alone decides: of kOthers, 0 and 1 have
  // stencil, 2 and 3 do not.
  const int withStencil = sixteenBit ? 1 : 2;
  for (int i = 0; i < count; ++i) {
    parameters.AutoDepthStencilFormat = candidates[i];
    if (direct3D &&
        direct3D->CheckDeviceFormat(device_->adapter(), device_->deviceType(), parameters.BackBufferFormat,
                                    D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, candidates[i]) == S_OK &&
        direct3D->CheckDepthStencilMatch(device_->adapter(), D3DDEVTYPE_HAL, mode.Format,
                                         parameters.BackBufferFormat, candidates[i]) == S_OK) {
      stencil_ = i < withStencil;
      return;
    }
  }
}

void DX8BackBuffer::restore() {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!d3d) return;
  if (fullScreen_ && cursorPending_) {
    showCursor(false);
    cursorPending_ = false;
  }
  D3DDISPLAYMODE mode{};
  device_->direct3D()->GetAdapterDisplayMode(device_->adapter(), &mode);
  // A reported rate of 0 means the adapter's default; 60 Hz is assumed then, which also avoids a
  // division by zero.
  frameTime_ = mode.RefreshRate ? 1.0f / static_cast<float>(mode.RefreshRate) : 1.0f / 60.0f;
  // The two Get calls below add references, so the old ones go first.
  releaseSurfaces();
  d3d->GetRenderTarget(&colorSurface_);
  d3d->GetDepthStencilSurface(&depthSurface_);
  d3d->BeginScene();
  device_->createPixelShaders();
}

void DX8BackBuffer::activate() {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!d3d) return;
  d3d->SetRenderTarget(colorSurface_, depthSurface_);
  d3d->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
}

// Returns true when the device was reset, which means its resources were released. While the
// device is lost, the loop keeps window messages moving until it either works again or can be
// reset. The scene is opened here only in the first case, since resetDevice opens it through
// restore.
bool DX8BackBuffer::present() {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!d3d) return false;
  DX8FrameClock* clock = DX8FrameClock::current();
  d3d->EndScene();
  // Waits out the refresh period less one millisecond: at 60 Hz, with 10 ms gone since the last
  // present, 16.7 - 1 - 10 leaves about 5.7 ms.
  const double wait = frameTime_ - 0.001 - (clock->now() - lastPresent_);
  if (wait > 0) clock->suspendFor(static_cast<float>(wait));
  d3d->Present(nullptr, nullptr, nullptr, nullptr);
  if (osWindow_) osWindow_->processMessages();
  for (HRESULT level = d3d->TestCooperativeLevel(); level != S_OK; level = d3d->TestCooperativeLevel()) {
    if (level == D3DERR_DEVICENOTRESET) {
      resetDevice();
      return true;
    }
    if (osWindow_) osWindow_->processMessages();
    JIF_Yield();
  }
  d3d->BeginScene();
  lastPresent_ = clock->now();
  return false;
}

// Reset fails while default-pool resources or references to the old surfaces remain, so both go
// first. Formats are chosen again because the desktop's mode may have changed during the loss.
void DX8BackBuffer::resetDevice() {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  releaseSurfaces();
  device_->releaseResources();
  chooseFormats();
  device_->check(d3d->Reset(&device_->presentParameters()), "Reset");
  restore();
  activate();
}

// The rectangle starts as the current size, so without a window nothing changes. A window from
// (100, 50) to (740, 530) gives 640 by 480.
void DX8BackBuffer::takeWindowSize() {
  int32_t rect[4] = {0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
  if (osWindow_) osWindow_->windowRect(rect);
  width_ = static_cast<uint32_t>(rect[2] - rect[0]);
  height_ = static_cast<uint32_t>(rect[3] - rect[1]);
  D3DPRESENT_PARAMETERS& parameters = device_->presentParameters();
  parameters.BackBufferWidth = width_;
  parameters.BackBufferHeight = height_;
}

void DX8BackBuffer::setFullScreen(bool fullScreen) {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  releaseSurfaces();
  device_->releaseResources();
  if (osWindow_) osWindow_->setFullScreen(fullScreen);
  takeWindowSize();
  D3DPRESENT_PARAMETERS& parameters = device_->presentParameters();
  parameters.Windowed = fullScreen ? FALSE : TRUE;
  parameters.BackBufferCount = fullScreen ? 2 : 1;
  parameters.FullScreen_RefreshRateInHz = 0;
  parameters.FullScreen_PresentationInterval = fullScreen ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT;
  parameters.SwapEffect = fullScreen ? D3DSWAPEFFECT_FLIP : D3DSWAPEFFECT_COPY;
  if (!d3d) return;
  // The first Reset switches the display mode; chooseFormats then reads the adapter's mode as it
  // now is, and the second Reset applies the formats picked from it.
  device_->check(d3d->Reset(&parameters), "Reset");
  chooseFormats();
  device_->check(d3d->Reset(&parameters), "Reset");
  if (fullScreen_) showCursor(false);
  restore();
  activate();
}

void DX8BackBuffer::resize(unsigned int width, unsigned int height) {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  releaseSurfaces();
  device_->releaseResources();
  if (osWindow_) osWindow_->resize(width, height);
  takeWindowSize();
  if (!d3d) return;
  device_->check(d3d->Reset(&device_->presentParameters()), "Reset");
  if (fullScreen_) showCursor(false);
  restore();
  activate();
}

void DX8BackBuffer::releaseSurfaces() {
  if (colorSurface_) colorSurface_->Release();
  if (depthSurface_) depthSurface_->Release();
  colorSurface_ = nullptr;
  depthSurface_ = nullptr;
}

// Hiding the pointer also confines it to the window's rectangle; showing it lifts the confinement.
void DX8BackBuffer::showCursor(bool show) {
  ShowCursor(show ? TRUE : FALSE);
  if (show) {
    ClipCursor(nullptr);
    return;
  }
  int32_t rect[4] = {0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
  if (osWindow_) osWindow_->windowRect(rect);
  const RECT area{rect[0], rect[1], rect[2], rect[3]};
  ClipCursor(&area);
}

// Resizing and restoring are both posted as kWindowResized, while moves and exposures are dropped.
// Minimising releases the device's resources and posts nothing; a focus event does the same when
// the window is active and the low byte of data[1] is 0. Other kinds are posted unchanged.
void DX8BackBuffer::onWindowEvent(void* context, const WindowEvent& event) {
  auto* buffer = static_cast<DX8BackBuffer*>(context);
  Event copy = event.toEvent();
  EventQueue* events = buffer->device_->events();
  switch (copy.subKind) {
    case kWindowFocus:
      if (buffer->osWindow_->isActive() && (copy.data[1] & 0xFF) == 0) buffer->device_->releaseResources();
      return;
    case kWindowResized:
    case kWindowRestored: copy.subKind = kWindowResized; break;
    case kWindowMoved:
    case kWindowExposed: return;
    case kWindowMinimised: buffer->device_->releaseResources(); return;
    default: break;
  }
  if (events) events->post(copy);
}

}  // namespace Draw
