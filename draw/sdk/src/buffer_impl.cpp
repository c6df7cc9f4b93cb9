/*
 * Wraps a display buffer (window, texture or shadow) with a stack of viewport entries, each a
 * viewport, a clip and an aspect flag; the top one applies. The factories make the display buffer
 * first, then finish() reads its size and sets a full-size viewport. New viewports and clips are
 * clamped, clip within viewport within buffer, and reported to the renderer through changed(). The
 * two matrix builders work from the top viewport.
 */
#include "buffer_impl.h"

#include <memory>

#include "jdraw/display_device.h"
#include "jutils/memory_allocator.h"
#include "jutils/result.h"
#include "render_log.h"
#include "render_queue.h"
#include "renderer_impl.h"

namespace Draw {

namespace {

const char kSourceFile[] = "draw/buffer";
const int kRendererColor = 1;
const int kTextureColor = 2;
const unsigned int kOpaqueBlack = 0xFF000000u;

// hi when v is at least hi, v when it is above lo, else lo.
float clampTo(float v, float lo, float hi) {
  if (v >= hi) return hi;
  return v > lo ? v : lo;
}

Maths::Matrix4f scaling(float x, float y, uint32_t flags) {
  Maths::Matrix4f matrix;
  matrix.setIdentity();
  matrix[0][0] = x;
  matrix[1][1] = y;
  matrix.setflags(flags);
  return matrix;
}

}  // namespace

// The stack starts with one empty entry that canPop() never lets go, so entries_.back() can be
// used without a check.
BufferImpl::BufferImpl(RendererImpl* renderer, Warehouse* warehouse)
    : Asset(warehouse), renderer_(renderer), entries_(1, ViewportEntry{{0, 0, 0, 0}, {0, 0, 0, 0}, true}),
      width_(0), height_(0), clearColor_(kOpaqueBlack), fullScreen_(false) {}

BufferImpl* BufferImpl::createWindowBuffer(RendererImpl* renderer, WindowInfo* window, const char* name,
                                           unsigned int width, unsigned int height, unsigned int depth,
                                           bool fullScreen) {
  std::unique_ptr<BufferImpl> buffer(new BufferImpl(renderer, nullptr));
  renderer->device()->createBackBuffer(window, name, width, height, depth, fullScreen, buffer->display_);
  if (!buffer->display_) return nullptr;
  buffer->fullScreen_ = fullScreen;
  buffer->finish();
  return buffer.release();
}

// The renderer serves as warehouse too. An early return lets unique_ptr delete the half-made
// buffer, whose Asset destructor takes it off the list.
BufferImpl* BufferImpl::createTextureBuffer(RendererImpl* renderer, unsigned int width, unsigned int height) {
  Utils::MemoryColor color(kTextureColor);
  std::unique_ptr<BufferImpl> buffer(new BufferImpl(renderer, renderer));
  Image::Format* format = Image::Format::create(Image::Format::Rgb888);
  renderer->device()->createTextureBuffer(width, height, format, buffer->display_);
  if (!buffer->display_) return nullptr;
  Utils::Ref<DisplayTexture> shown;
  buffer->display_->texture(shown);
  if (!shown) return nullptr;
  buffer->texture_ = new TextureImpl(renderer, shown.get(), false);
  buffer->finish();
  return buffer.release();
}

BufferImpl* BufferImpl::createShadowBuffer(RendererImpl* renderer, unsigned int width, unsigned int height) {
  Utils::MemoryColor color(kRendererColor);
  std::unique_ptr<BufferImpl> buffer(new BufferImpl(renderer, renderer));
  renderer->device()->createShadowBuffer(width, height, buffer->display_);
  if (!buffer->display_) return nullptr;
  buffer->finish();
  return buffer.release();
}

// Needs display_ set. The size is read first, since clamping against 0 by 0 would flatten the
// viewport.
void BufferImpl::finish() {
  readSize();
  queue_.reset(new RenderQueue(*renderer_));
  setViewport(Maths::Box2<float>(0, 0, width_, height_), true);
}

BufferImpl::~BufferImpl() = default;

Renderer* BufferImpl::renderer() { return renderer_; }

void BufferImpl::pushViewport(const Maths::Box2<float>& box, bool aspect) {
  push(ViewportEntry{box, box, aspect});
  clampTop();
  changed(true);
}

// The new top equals the old one, so there is nothing to clamp or report.
void BufferImpl::pushViewportCopy() { push(top()); }

// Viewport and aspect carry over from the entry below, but the clips are not intersected: pushing
// 0 to 300 over 100 to 200 gives 0 to 300, viewport permitting.
unsigned int BufferImpl::pushClip(const Maths::Box2<float>& clip) {
  if (!validClip(clip)) return kBadArgument;
  ViewportEntry entry = top();
  entry.clip = clip;
  push(entry);
  clampTop();
  changed(false);
  return 0;
}

// Also opens the top's clip to the whole new viewport, so set a narrower clip afterwards.
void BufferImpl::setViewport(const Maths::Box2<float>& box, bool aspect) {
  entries_.back() = ViewportEntry{box, box, aspect};
  clampTop();
  changed(true);
}

unsigned int BufferImpl::setClip(const Maths::Box2<float>& clip) {
  if (!validClip(clip)) return kBadArgument;
  entries_.back().clip = clip;
  clampTop();
  changed(false);
  return 0;
}

void BufferImpl::popViewport() {
  if (!canPop()) return;
  entries_.pop_back();
  changed(true);
}

// Removes a whole entry, not just a clip. Reporting no viewport change relies on the entry below
// having the same viewport, as after pushClip().
void BufferImpl::popClip() {
  if (!canPop()) return;
  entries_.pop_back();
  changed(false);
}

Maths::Box2<float> BufferImpl::clip() { return top().clip; }

Maths::Box2<float> BufferImpl::viewport(bool& aspect) {
  aspect = top().aspect;
  return top().viewport;
}

Maths::Vec2<float> BufferImpl::size() { return Maths::Vec2<float>(width_, height_); }

Maths::Vec2<float> BufferImpl::pixelAspect() {
  float factors[2];
  display_->scale(factors);
  return Maths::Vec2<float>(factors[0], factors[1]);
}

unsigned int BufferImpl::resize(unsigned int width, unsigned int height) {
  if (this == renderer_->windowBuffer() && renderer_->textureLockCount() != 0) return kLocked;
  display_->resize(width, height);
  readSize();
  clampAll();
  // Only the top entry grows with the buffer: going from 640 to 800 wide, lower entries ending at
  // 640 stay there and reappear on a pop.
  setViewport(Maths::Box2<float>(0, 0, width_, height_), true);
  renderer_->restoreState();
  return 0;
}

void BufferImpl::setFullScreen(bool fullScreen) {
  display_->setFullScreen(fullScreen);
  fullScreen_ = fullScreen;
  renderer_->restoreState();
}

bool BufferImpl::fullScreen() { return fullScreen_; }

void BufferImpl::setClearColor(unsigned int color) {
  clearColor_ = color;
  display_->setClearColor(color);
}

unsigned int BufferImpl::clearColor() { return clearColor_; }

void BufferImpl::becomeTarget() {
  renderer_->device()->setBuffer(display_.get());
  readSize();
}

bool BufferImpl::present() {
  // Comes before the texture check so that a render-to-texture target gets its deferred draws too.
  renderer_->flush();
  // A render-to-texture target shows through its texture: there is nothing to present.
  if (texture_) return false;
  return renderer_->device()->present();
}

void BufferImpl::clear(unsigned int flags) { display_->clear(flags); }

Maths::Matrix4f BufferImpl::aspectCorrection() {
  const Maths::Box2<float>& box = top().viewport;
  const Maths::Vec2<float> pixel = pixelAspect();
  const float w = box.x1 - box.x0;
  const float h = box.y1 - box.y0;
  float d = w * pixel.x;
  float e = h * pixel.y;
  // The longer side keeps scale 1 and the shorter is stretched: 640 by 480 with square pixels
  // gives d = e = 640, so x scales by 1 and y by 640 / 480 = 1.33.
  if (top().aspect) d = e = d > e ? d : e;
  return scaling(d / pixel.x / w, e / pixel.y / h, Maths::kNonUniformlyScaled);
}

Maths::Matrix4f BufferImpl::windowMapping() const {
  const Maths::Box2<float>& box = top().viewport;
  // Negative y because window rows grow downwards: 640 by 480 at the origin gives scales 320 and
  // -240 and offsets 320 and 240, so (-1, 1) lands on (0, 0).
  Maths::Matrix4f matrix = scaling((box.x1 - box.x0) / 2, -(box.y1 - box.y0) / 2, 0);
  matrix[3][0] = (box.x1 + box.x0) / 2;
  matrix[3][1] = (box.y1 + box.y0) / 2;
  matrix.setflags(Maths::kTranslated | Maths::kNonUniformlyScaled);
  return matrix;
}

void BufferImpl::readSize() {
  unsigned int pixels[2];
  display_->size(pixels);
  const float width = static_cast<float>(pixels[0]);
  const float height = static_cast<float>(pixels[1]);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  clampAll();
}

void BufferImpl::clampTop() { clamp(entries_.back()); }

void BufferImpl::clampAll() {
  for (ViewportEntry& entry : entries_) clamp(entry);
}

// Each far edge is limited by its already clamped near edge, so no box turns inside out. In a 640
// wide buffer a viewport of 600 to 700 becomes 600 to 640, and then a clip of 500 to 620 becomes
// 600 to 620.
void BufferImpl::clamp(ViewportEntry& entry) const {
  Maths::Box2<float>& view = entry.viewport;
  view.x0 = clampTo(view.x0, 0, width_);
  view.x1 = clampTo(view.x1, view.x0, width_);
  view.y0 = clampTo(view.y0, 0, height_);
  view.y1 = clampTo(view.y1, view.y0, height_);
  Maths::Box2<float>& clip = entry.clip;
  clip.x0 = clampTo(clip.x0, view.x0, view.x1);
  clip.x1 = clampTo(clip.x1, clip.x0, view.x1);
  clip.y0 = clampTo(clip.y0, view.y0, view.y1);
  clip.y1 = clampTo(clip.y1, clip.y0, view.y1);
}

void BufferImpl::push(const ViewportEntry& entry) {
  Utils::MemoryColor color(kRendererColor);
  entries_.push_back(entry);
}

// Asks for at least one pixel each way: 10 to 10.5 is refused, as are reversed or NaN edges.
bool BufferImpl::validClip(const Maths::Box2<float>& clip) {
  if (clip.x1 - clip.x0 >= 1 && clip.y1 - clip.y0 >= 1) return true;
  JDRAW_LOG_ERROR("Invalid clip rectangle");
  Utils::raiseError(kBadArgument);
  return false;
}

bool BufferImpl::canPop() const {
  if (entries_.size() > 1) return true;
  JDRAW_LOG_ERROR("Draw::Buffer: can't pop the last viewport entry");
  Utils::raiseError(kStackUnderflow);
  return false;
}

// The flag is false when only the clip may differ, true when the viewport or aspect may too.
void BufferImpl::changed(bool withViewport) { renderer_->bufferChanged(this, withViewport); }

}  // namespace Draw
