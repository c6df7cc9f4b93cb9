// The render targets of a renderer: the window's back buffer and, as assets of the renderer, its off-screen
// targets. A buffer keeps its viewport stack inside its pixel size and tells the renderer when the top entry
// of the current buffer changes.
#pragma once

#include <memory>
#include <vector>

#include "asset.h"
#include "jdraw/buffer.h"
#include "jdraw/display_buffer.h"
#include "jmaths/matrix4f.h"
#include "texture_impl.h"

namespace Draw {

class RenderQueue;
class RendererImpl;
class Warehouse;

// Boxes in pixels, x to the right and y downwards.
struct ViewportEntry {
  Maths::Box2<float> viewport;
  Maths::Box2<float> clip;
  bool aspect;
};

class BufferImpl final : public Buffer, public Asset {
 public:
  // The window's back buffer (not an asset), or null when the device makes none.
  static BufferImpl* createWindowBuffer(RendererImpl* renderer, WindowInfo* window, const char* name,
                                        unsigned int width, unsigned int height, unsigned int depth,
                                        bool fullScreen);
  // A render-to-texture target of 24-bit colour, an asset of the renderer, with the texture that shows it;
  // null when the device makes none.
  static BufferImpl* createTextureBuffer(RendererImpl* renderer, unsigned int width, unsigned int height);
  // A shadow-map target, an asset of the renderer; null when the device makes none.
  static BufferImpl* createShadowBuffer(RendererImpl* renderer, unsigned int width, unsigned int height);
  ~BufferImpl() override;

  Renderer* renderer() override;
  void pushViewport(const Maths::Box2<float>& box, bool aspect) override;
  void pushViewportCopy() override;
  unsigned int pushClip(const Maths::Box2<float>& clip) override;
  void setViewport(const Maths::Box2<float>& box, bool aspect) override;
  unsigned int setClip(const Maths::Box2<float>& clip) override;
  void popViewport() override;
  void popClip() override;
  Maths::Box2<float> clip() override;
  Maths::Box2<float> viewport(bool& aspect) override;
  Maths::Vec2<float> size() override;
  Maths::Vec2<float> pixelAspect() override;
  unsigned int resize(unsigned int width, unsigned int height) override;
  void setFullScreen(bool fullScreen) override;
  bool fullScreen() override;
  void setClearColor(unsigned int color) override;
  unsigned int clearColor() override;

  unsigned int references() const override { return refCount(); }

  // The device draws into this buffer from now on; its size is read again.
  void becomeTarget();
  // Flushes the renderer's deferred draws, then presents; true when the device was reset.
  bool present();
  void clear(unsigned int flags);
  const ViewportEntry& top() const { return entries_.back(); }
  DisplayBuffer* display() const { return display_.get(); }
  // The texture of a render-to-texture target; null for the other kinds.
  TextureImpl* texture() const { return texture_.get(); }
  // Scales the projection window to keep its shape on the screen when the top entry's aspect flag is set.
  Maths::Matrix4f aspectCorrection();
  // Maps -1 to 1 onto the top entry's viewport pixels, y downwards.
  Maths::Matrix4f windowMapping() const;
  // The draws deferred to the next flush.
  RenderQueue* queue() const { return queue_.get(); }

 private:
  BufferImpl(RendererImpl* renderer, Warehouse* warehouse);
  // The size, the deferred queue and the whole buffer as viewport.
  void finish();

  // Takes the display buffer's size; every entry is clamped when it changed.
  void readSize();
  void clampTop();
  void clampAll();
  void clamp(ViewportEntry& entry) const;
  void push(const ViewportEntry& entry);
  // False, with the error raised, for a box narrower or lower than one pixel.
  static bool validClip(const Maths::Box2<float>& clip);
  bool canPop() const;
  void changed(bool withViewport);

  RendererImpl* renderer_;
  std::vector<ViewportEntry> entries_;
  Utils::Ref<DisplayBuffer> display_;
  Utils::Ref<TextureImpl> texture_;
  float width_;
  float height_;
  unsigned int clearColor_;
  std::unique_ptr<RenderQueue> queue_;
  bool fullScreen_;
};

}  // namespace Draw
