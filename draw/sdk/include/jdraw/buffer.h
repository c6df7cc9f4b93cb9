// A render target of a renderer: the window's back buffer or an off-screen target. It keeps a stack of
// viewport entries (viewport box, clip box, aspect flag) in pixels that never leave the buffer, its pixel size
// and its clear colour; the display buffer that the device made holds the surfaces.
#pragma once

#include "jdraw/export.h"
#include "jmaths/box.h"
#include "jmaths/vec.h"
#include "jutils/object.h"

namespace Draw {

class Renderer;

class JDRAW_API Buffer : public Utils::Object {
 public:
  // The failure of a clip box narrower or lower than one pixel.
  static constexpr unsigned int kBadArgument = 0x80040301u;
  // The failure of a pop of the last viewport entry.
  static constexpr unsigned int kStackUnderflow = 0x80040304u;
  // The failure of a resize of the window while texture levels are locked.
  static constexpr unsigned int kLocked = 0x80000000u;

  virtual Renderer* renderer() = 0;
  // An entry whose viewport and clip box are the box.
  virtual void pushViewport(const Maths::Box2<float>& box, bool aspect) = 0;
  // A copy of the top entry; the renderer is not told.
  virtual void pushViewportCopy() = 0;
  // A copy of the top entry with the clip box; a result code.
  virtual unsigned int pushClip(const Maths::Box2<float>& clip) = 0;
  virtual void setViewport(const Maths::Box2<float>& box, bool aspect) = 0;
  // A result code.
  virtual unsigned int setClip(const Maths::Box2<float>& clip) = 0;
  // Both remove the top entry; the last entry is never removed.
  virtual void popViewport() = 0;
  virtual void popClip() = 0;
  virtual Maths::Box2<float> clip() = 0;
  virtual Maths::Box2<float> viewport(bool& aspect) = 0;
  // Width and height in pixels.
  virtual Maths::Vec2<float> size() = 0;
  // The two factors of the pixels' shape.
  virtual Maths::Vec2<float> pixelAspect() = 0;
  // The top entry becomes the whole buffer with the aspect flag set, the others are clamped; a result code.
  virtual unsigned int resize(unsigned int width, unsigned int height) = 0;
  virtual void setFullScreen(bool fullScreen) = 0;
  virtual bool fullScreen() = 0;
  // A packed colour (Maths::Color4b), opaque black at first.
  virtual void setClearColor(unsigned int color) = 0;
  virtual unsigned int clearColor() = 0;
};

}  // namespace Draw
