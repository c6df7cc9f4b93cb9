// A render target of a display device: the window's back buffer, an off-screen target that is also a texture,
// or a shadow map. Counted; Utils::Object is a virtual base, so a target that is also a display texture holds
// one count.
#pragma once

#include "jdraw/driver_types.h"
#include "jutils/object.h"

namespace Draw {

class DisplayTexture;

class DisplayBuffer : public virtual Utils::Object {
 public:
  virtual bool isOpen() = 0;
  // The window's OS device, for input drivers; null for off-screen targets.
  virtual OSWindow* osDevice() = 0;
  // The horizontal and vertical scale of the pixels, which the renderer applies to the viewport.
  virtual void scale(float out[2]) = 0;
  // Width and height in pixels.
  virtual void size(unsigned int out[2]) = 0;
  // The texture face of an off-screen target; null for the window.
  virtual void texture(Utils::Ref<DisplayTexture>& out) = 0;
  virtual void setFullScreen(bool fullScreen) = 0;
  virtual void resize(unsigned int width, unsigned int height) = 0;
  // The packed colour that clear fills the target with.
  virtual void setClearColor(unsigned int color) = 0;
  // ClearFlag bits (stencil only where the target has one); true on failure.
  virtual bool clear(unsigned int flags) = 0;
};

}  // namespace Draw
