/*
 * Opens the window's renderer and input devices, draws the layers into it each frame, and converts
 * between window pixels and the virtual extent. Both create functions lead to open, which builds
 * the shared state that the Screen handles and layers work on. The keyboard and mouse focus are
 * weak references to layers in the screen's list, so a focus does not keep a layer alive. Handles
 * without a screen answer with zeros, empty handles or kLayerRefused. Teardown order matters,
 * because layers and the world client depend on the render cache, and the cache on the renderer.
 */
#include "jserver/screen.h"

#include <algorithm>

#include "jdraw/buffer.h"
#include "jdraw/window_info.h"
#include "jkworld/client.h"
#include "jkworld/geom_cache.h"
#include "jkworld/world.h"
#include "jserver/application.h"
#include "jserver/listeners.h"
#include "jsys/coop.h"
#include "application_impl.h"
#include "screen_impl.h"
#include "screenshot.h"
#include "script_input.h"

namespace J {

namespace {

const char kDefaultInputDriver[] = "Win32";

// The renderer's statistics, by the numbers of readCounter.
enum Counter : unsigned int { kTriangles = 0, kFramesPerSecond = 1, kShaders = 2, kMaterials = 3 };

// Empty text becomes null, which open takes as no driver named.
const char* nameOrNull(const Text& text) { return text.size() ? static_cast<const char*>(text) : nullptr; }

// Cuts off the fraction and never gives less than one pixel: 799.9 becomes 799, 0.4 and negative
// extents become 1.
unsigned int wholePixels(float extent) { return extent >= 1.0f ? static_cast<unsigned int>(extent) : 1u; }

// The layer of the screen that the handle names; null for an invalid handle or a layer of another screen.
std::shared_ptr<Layer::Impl> heldLayer(const Screen::Impl& screen, const Layer& layer) {
  // Compares identity, not content, and returns the list's own shared pointer.
  const auto held = std::find_if(screen.layers.begin(), screen.layers.end(),
                                 [&layer](const std::shared_ptr<Layer::Impl>& l) { return l.get() == layer.impl(); });
  return held == screen.layers.end() ? nullptr : *held;
}

// Moves a focus of the screen to one of its layers (an invalid handle: none), telling the listeners of the
// layer that loses it, then those of the layer that gains it, through `tell`. A layer of another screen is
// refused.
template <class Tell>
unsigned int moveFocus(const Screen::Impl& screen, std::weak_ptr<Layer::Impl>& focus, const Layer& layer, Tell tell) {
  const std::shared_ptr<Layer::Impl> next = heldLayer(screen, layer);
  // A valid handle without a match belongs elsewhere and changes nothing; an invalid one passes
  // with next null and clears the focus.
  if (layer.valid() && !next) return kLayerRefused;
  const std::shared_ptr<Layer::Impl> previous = focus.lock();
  // Stored before anyone is told, so a listener that asks for the focus during the call already
  // sees the new layer.
  focus = next;
  if (previous == next) return 0;
  // A destroyed layer can still be locked while some handle holds it, but its listeners hear
  // nothing more.
  if (previous && !previous->destroyed) tell(previous, false);
  if (next) tell(next, true);
  return 0;
}

void tellKeyFocus(const std::shared_ptr<Layer::Impl>& layer, bool gained) {
  const Layer handle(layer);
  // A copy, so that a listener may add or remove listeners from within the call. One removed
  // during the round is still called in it.
  const std::vector<KeyboardListener*> told = layer->listeners;
  for (KeyboardListener* listener : told) listener->onKeyFocus(handle, gained);
}

void tellMouseFocus(const std::shared_ptr<Layer::Impl>& layer, bool gained) {
  const Layer handle(layer);
  // Copied for the same reason as the keyboard listeners.
  const std::vector<MouseListener*> told = layer->mouseListeners;
  for (MouseListener* listener : told) listener->onMouseFocus(handle, gained);
}

}  // namespace

Screen::Impl::Impl(Utils::Ref<Draw::Renderer> drawing, const Maths::Vec2<float>& extent)
    : renderer(std::move(drawing)), virtualExtent(extent) {
  // The cache comes first because the client is built on it; both are owned here through plain
  // pointers and deleted by the destructor.
  cache = new JtGeomCache(renderer.get());
  client = new JtClient(cache, nullptr, "screen");
  JtWorld::theWorld()->add(client);
  JtWorld::theWorld()->setGeomCache(cache);
}

Screen::Impl::~Impl() {
  // Layers release their cache data while the cache still exists. The flag stays behind for
  // handles that outlive the screen.
  for (const std::shared_ptr<Layer::Impl>& layer : layers) {
    layer->destroyed = true;
    layer->release();
  }
  layers.clear();
  inputs.clear();
  // The script input is a static object that outlives the screen, so it must drop its reference to
  // this window's event queue.
  ScriptInput::theScriptInput().detach();
  JtWorld* world = JtWorld::theWorld();
  // Cleared only if the world still uses this cache; another one set meanwhile is left in place.
  if (world->geomCache() == cache) world->setGeomCache(nullptr);
  // The client leaves the world before it is deleted, and goes before the cache it was given; the
  // renderer is let go last.
  world->remove(client);
  delete client;
  delete cache;
  renderer = nullptr;
}

void Screen::Impl::add(const std::shared_ptr<Layer::Impl>& layer) { layers.push_back(layer); }

void Screen::Impl::remove(Layer::Impl* layer) {
  layers.erase(std::remove_if(layers.begin(), layers.end(),
                              [layer](const std::shared_ptr<Layer::Impl>& held) { return held.get() == layer; }),
               layers.end());
}

bool Screen::Impl::drawFrame(const std::string& screenshot) {
  Draw::Buffer* window = renderer->windowBuffer();
  const Maths::Vec2<float> size = window->size();
  window->setViewport(Maths::Box2<float>(0.0f, 0.0f, size.x, size.y), false);
  window->setClearColor(clearColour);
  renderer->clear(Draw::kClearTarget | Draw::kClearDepth);
  // Deeper layers first; stable, so that equal depths keep the order the layers were made in.
  std::vector<std::shared_ptr<Layer::Impl>> ordered = layers;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const std::shared_ptr<Layer::Impl>& a, const std::shared_ptr<Layer::Impl>& b) {
                     return a->depth > b->depth;
                   });
  // The sorted copy leaves the list in creation order and also keeps each layer alive until the
  // frame is done.
  for (const std::shared_ptr<Layer::Impl>& layer : ordered) {
    if (!layer->visible) continue;
    // Set again for each layer, since the one before may have narrowed the viewport.
    window->setViewport(Maths::Box2<float>(0.0f, 0.0f, size.x, size.y), false);
    // With the depth cleared, a nearer layer covers the deeper ones whatever depths they wrote.
    renderer->clear(Draw::kClearDepth);
    layer->draw(*this);
  }
  renderer->flush();
  // The pixels must be read after the flush and before the swap, which leaves the back buffer's
  // content undefined. A failed screenshot does not stop the frame: it is still presented, and
  // only the result tells.
  const bool written =
      screenshot.empty() || writeScreenshot(screenshot.c_str(), wholePixels(size.x), wholePixels(size.y));
  // The size is recorded only after a successful read; a width of 0 means to lastFrame that no
  // frame has been kept yet.
  if (keepsFrames && readFrame(wholePixels(size.x), wholePixels(size.y), frame)) {
    frameWidth = wholePixels(size.x);
    frameHeight = wholePixels(size.y);
  }
  renderer->swap();
  cache->finish();
  return written;
}

Maths::Vec2<float> Screen::Impl::physicalExtent() const { return renderer->windowBuffer()->size(); }

// Scales by window over virtual extent and flips y. With a virtual extent of 800 x 600 in a 1600 x
// 1200 window, corner (100, 50) and size (200, 100) give top = 600 - 150 = 450 and the box (200,
// 900) to (600, 1100).
Maths::Box2<float> Screen::Impl::pixelsOf(const Maths::Vec2<float>& corner, const Maths::Vec2<float>& size) const {
  const Maths::Vec2<float> window = physicalExtent();
  const float sx = virtualExtent.x > 0.0f ? window.x / virtualExtent.x : 0.0f;
  const float sy = virtualExtent.y > 0.0f ? window.y / virtualExtent.y : 0.0f;
  const float top = virtualExtent.y - (corner.y + size.y);
  return Maths::Box2<float>(corner.x * sx, top * sy, (corner.x + size.x) * sx, (top + size.y) * sy);
}

void Screen::Impl::useVirtualProjection() {
  Maths::Matrix4f identity;
  identity.setIdentity();
  renderer->setMatrix(Draw::kModelMatrix, identity);
  renderer->setMatrix(Draw::kViewMatrix, identity);
  renderer->setOrthographic(Maths::Box2<float>(0.0f, 0.0f, virtualExtent.x, virtualExtent.y), -1.0f, 1.0f);
}

// The flip is done in pixels before scaling: in a 1600 x 1200 window over 800 x 600, pixel (400,
// 300) becomes (200, 450). An empty window gives 0 rather than a division by zero.
Maths::Vec2<float> Screen::Impl::virtualPoint(float x, float y) const {
  const Maths::Vec2<float> window = physicalExtent();
  const float sx = window.x > 0.0f ? virtualExtent.x / window.x : 0.0f;
  const float sy = window.y > 0.0f ? virtualExtent.y / window.y : 0.0f;
  return Maths::Vec2<float>(x * sx, (window.y - y) * sy);
}

Screen Screen::create(const char* name, const Text& displayDriver, const Text& inputDriver,
                      const Maths::Vec2<float>& physicalExtent, const Maths::Vec2<float>& virtualExtent,
                      unsigned int depth, bool fullScreen) {
  return open(nullptr, name, nameOrNull(displayDriver), nameOrNull(inputDriver), physicalExtent, virtualExtent, depth,
              fullScreen);
}

Screen Screen::create(Draw::WindowInfo* window, const char* osDriver, const char* displayDriver,
                      const Maths::Vec2<float>& physicalExtent, const Maths::Vec2<float>& virtualExtent,
                      unsigned int depth) {
  // Only the native window that the caller names goes on to the driver.
  if (window) *window = Draw::WindowInfo{window->window, nullptr};
  // Null and empty strings both count as not given. Note the order below: open takes the display
  // driver before the input driver.
  const auto given = [](const char* text) { return text && *text ? text : nullptr; };
  return open(window, "", given(displayDriver), given(osDriver), physicalExtent, virtualExtent, depth, false);
}

Screen Screen::open(Draw::WindowInfo* window, const char* name, const char* displayDriver, const char* inputDriver,
                    const Maths::Vec2<float>& physicalExtent, const Maths::Vec2<float>& virtualExtent,
                    unsigned int depth, bool fullScreen) {
  Application::Impl& application = Application::app().impl();
  // One screen at a time: a new one is refused while the application's weak pointer still finds
  // the old. The virtual extent must be positive, as it is divided by later.
  if (application.screen.lock() || virtualExtent.x <= 0.0f || virtualExtent.y <= 0.0f) return Screen();
  application.applyHeadless();
  Utils::Ref<Draw::Renderer> renderer(Draw::Renderer::create(window, name ? name : "", displayDriver,
                                                             wholePixels(physicalExtent.x), wholePixels(physicalExtent.y),
                                                             depth, fullScreen));
  if (!renderer) {
    // On failure the caller's window description is emptied too, so it names no window.
    if (window) *window = Draw::WindowInfo();
    return Screen();
  }
  std::shared_ptr<Impl> impl = std::make_shared<Impl>(renderer, virtualExtent);
  // True only if the caller passed a window description whose window is 0 once the renderer
  // exists; the create with a name passes null and so keeps no frames.
  impl->keepsFrames = window && window->window == 0;
  impl->framesSince = JIF_ZeroBasedTime();
  impl->inputs.push_back(renderer->openInputDevice(inputDriver ? inputDriver : kDefaultInputDriver, nullptr));
  if (!application.options.keys.empty()) {
    // The keys are loaded before the device is opened; opening it by the driver's name attaches
    // the script input to this window's event queue.
    ScriptInput::theScriptInput().load(application.options.keys);
    impl->inputs.push_back(renderer->openInputDevice(ScriptInput::kDriverName, nullptr));
  }
  // Set last, so the application finds only a finished screen; the weak pointer does not keep it
  // alive.
  application.screen = impl;
  return Screen(impl);
}

unsigned int Screen::setKeyboardFocus(const Layer& layer) {
  return impl_ ? moveFocus(*impl_, impl_->focus, layer, tellKeyFocus) : kLayerRefused;
}

Layer Screen::keyboardFocus() const { return impl_ ? Layer(impl_->focus.lock()) : Layer(); }

unsigned int Screen::setMouseFocus(const Layer& layer) {
  return impl_ ? moveFocus(*impl_, impl_->mouseFocus, layer, tellMouseFocus) : kLayerRefused;
}

Layer Screen::mouseFocus() const { return impl_ ? Layer(impl_->mouseFocus.lock()) : Layer(); }

Maths::Vec2<float> Screen::physicalAspect() const {
  if (!impl_) return Maths::Vec2<float>(0.0f, 0.0f);
  const Maths::Vec2<float> size = impl_->physicalExtent();
  // Width relative to a height of 1: 1600 x 800 gives (2, 1).
  return Maths::Vec2<float>(size.y > 0.0f ? size.x / size.y : 0.0f, 1.0f);
}

Maths::Vec2<float> Screen::physicalExtent() const {
  return impl_ ? impl_->physicalExtent() : Maths::Vec2<float>(0.0f, 0.0f);
}

Maths::Vec2<float> Screen::virtualExtent() const { return impl_ ? impl_->virtualExtent : Maths::Vec2<float>(0.0f, 0.0f); }

unsigned int Screen::setPhysicalExtent(const Maths::Vec2<float>& extent) {
  if (!impl_ || extent.x < 1.0f || extent.y < 1.0f) return kLayerRefused;
  return impl_->renderer->windowBuffer()->resize(wholePixels(extent.x), wholePixels(extent.y));
}

unsigned int Screen::readCounter(unsigned int counter) const {
  if (!impl_) return 0;
  Draw::Renderer& renderer = *impl_->renderer;
  switch (counter) {
    case kTriangles: return renderer.primitiveCount();
    case kFramesPerSecond: {
      const double seconds = JIF_ZeroBasedTime() - impl_->framesSince;
      // The mean since the last reset, rounded to the nearest: 50 frames in 3 seconds give 17. No
      // elapsed time gives 0.
      return seconds > 0.0 ? static_cast<unsigned int>(renderer.frameCount() / seconds + 0.5) : 0;
    }
    // Shaders and materials share the renderer's model count, each less its own baseline: reset at
    // 12, a count of 15 reads 3.
    case kShaders: return renderer.modelCount() - impl_->shadersSince;
    case kMaterials: return renderer.modelCount() - impl_->materialsSince;
    default: return 0;
  }
}

void Screen::resetCounter(unsigned int counter) {
  if (!impl_) return;
  Draw::Renderer& renderer = *impl_->renderer;
  switch (counter) {
    case kTriangles: renderer.resetPrimitiveCount(); break;
    case kFramesPerSecond:
      // The count and its start time must restart together, or the mean would mix two periods.
      renderer.resetFrameCount();
      impl_->framesSince = JIF_ZeroBasedTime();
      break;
    // Only the baseline moves; resetting the shared count itself would disturb the other counter.
    case kShaders: impl_->shadersSince = renderer.modelCount(); break;
    case kMaterials: impl_->materialsSince = renderer.modelCount(); break;
    default: break;
  }
}

// The pointer leads into the screen's own buffer: the caller must not free it, and must fetch it
// again after the next drawn frame. Before the first kept frame it is null with a size of 0 x 0.
const unsigned char* Screen::lastFrame(unsigned int& width, unsigned int& height) const {
  const bool kept = impl_ && impl_->frameWidth != 0;
  width = kept ? impl_->frameWidth : 0;
  height = kept ? impl_->frameHeight : 0;
  return kept ? impl_->frame.data() : nullptr;
}

}  // namespace J
