// The render targets of the Direct3D 8 device: DX8Buffer, what every target shares (size, clear colour,
// stencil flag), and DX8BackBuffer, the window's target. The back buffer opens its window through the "OS"
// driver "Win32", chooses the colour and depth formats, forwards the window's events, paces and presents the
// frames, and resets a lost device inside present.
#pragma once

#include <cstdint>

#include "d3d8/d3d8.h"
#include "jdisplaydx8/export.h"
#include "jdraw/display_buffer.h"
#include "jdraw/display_texture.h"

namespace Draw {

class DX8DisplayDevice;
struct WindowEvent;

class JDISPLAYDX8_API DX8Buffer : public DisplayBuffer {
 public:
  DX8Buffer(DX8DisplayDevice* device, unsigned int width, unsigned int height, bool window);

  bool isOpen() override { return true; }
  void scale(float out[2]) override;
  void size(unsigned int out[2]) override;
  void setClearColor(unsigned int color) override { clearColor_ = color; }
  bool clear(unsigned int flags) override;

  // True when the device was reset.
  virtual bool present() = 0;
  virtual void restore() = 0;
  // Makes this the Direct3D render target.
  virtual void activate() = 0;
  virtual HWND windowHandle() = 0;

  bool hasStencil() const { return stencil_; }

 protected:
  DX8DisplayDevice* device_;
  uint32_t width_;
  uint32_t height_;
  uint32_t clearColor_;
  bool window_;
  bool stencil_;
};

class JDISPLAYDX8_API DX8BackBuffer final : public DX8Buffer {
 public:
  DX8BackBuffer(DX8DisplayDevice* device, WindowInfo* window, const char* name, unsigned int width,
                unsigned int height, unsigned int depth, bool fullScreen);
  ~DX8BackBuffer() override;

  OSWindow* osDevice() override;
  void texture(Utils::Ref<DisplayTexture>& out) override { out = nullptr; }
  void setFullScreen(bool fullScreen) override;
  void resize(unsigned int width, unsigned int height) override;

  bool present() override;
  void restore() override;
  void activate() override;
  HWND windowHandle() override;

  // Seconds a frame lasts at the display's refresh rate.
  float frameTime() const { return frameTime_; }
  double lastPresent() const { return lastPresent_; }

 private:
  static void onWindowEvent(void* context, const WindowEvent& event);
  void chooseFormats();
  void releaseSurfaces();
  void showCursor(bool show);
  void resetDevice();
  void takeWindowSize();

  Utils::Ref<OSWindow> osWindow_;
  IDirect3DSurface8* colorSurface_;
  IDirect3DSurface8* depthSurface_;
  unsigned int depth_;
  float scale_[2];
  float frameTime_;
  double lastPresent_;
  bool fullScreen_;
  bool cursorPending_;
};

}  // namespace Draw
