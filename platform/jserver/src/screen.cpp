#include "jserver/screen.h"

#include <algorithm>

#include "jdraw/buffer.h"
#include "jkworld/client.h"
#include "jkworld/geom_cache.h"
#include "jkworld/world.h"
#include "jserver/application.h"
#include "application_impl.h"
#include "screen_impl.h"
#include "screenshot.h"
#include "script_input.h"

namespace J {

namespace {

const char kDefaultInputDriver[] = "Win32";

const char* nameOrNull(const Text& text) { return text.size() ? static_cast<const char*>(text) : nullptr; }

unsigned int wholePixels(float extent) { return extent >= 1.0f ? static_cast<unsigned int>(extent) : 1u; }

}  // namespace

Screen::Impl::Impl(Utils::Ref<Draw::Renderer> drawing, const Maths::Vec2<float>& extent)
    : renderer(std::move(drawing)), virtualExtent(extent) {
  cache = new JtGeomCache(renderer.get());
  client = new JtClient(cache, nullptr, "screen");
  JtWorld::theWorld()->add(client);
  JtWorld::theWorld()->setGeomCache(cache);
}

Screen::Impl::~Impl() {
  for (const std::shared_ptr<Layer::Impl>& layer : layers) {
    layer->destroyed = true;
    layer->release();
  }
  layers.clear();
  inputs.clear();
  ScriptInput::theScriptInput().detach();
  JtWorld* world = JtWorld::theWorld();
  if (world->geomCache() == cache) world->setGeomCache(nullptr);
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
  for (const std::shared_ptr<Layer::Impl>& layer : ordered) {
    if (!layer->visible) continue;
    window->setViewport(Maths::Box2<float>(0.0f, 0.0f, size.x, size.y), false);
    renderer->clear(Draw::kClearDepth);
    layer->draw(*this);
  }
  renderer->flush();
  const bool written =
      screenshot.empty() || writeScreenshot(screenshot.c_str(), wholePixels(size.x), wholePixels(size.y));
  renderer->swap();
  cache->finish();
  return written;
}

Maths::Vec2<float> Screen::Impl::physicalExtent() const { return renderer->windowBuffer()->size(); }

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

Screen Screen::create(const char* name, const Text& displayDriver, const Text& inputDriver,
                      const Maths::Vec2<float>& physicalExtent, const Maths::Vec2<float>& virtualExtent,
                      unsigned int depth, bool fullScreen) {
  Application::Impl& application = Application::app().impl();
  if (application.screen.lock() || virtualExtent.x <= 0.0f || virtualExtent.y <= 0.0f) return Screen();
  application.applyHeadless();
  Utils::Ref<Draw::Renderer> renderer(Draw::Renderer::create(nullptr, name ? name : "", nameOrNull(displayDriver),
                                                             wholePixels(physicalExtent.x), wholePixels(physicalExtent.y),
                                                             depth, fullScreen));
  if (!renderer) return Screen();
  std::shared_ptr<Impl> impl = std::make_shared<Impl>(renderer, virtualExtent);
  const char* input = nameOrNull(inputDriver);
  impl->inputs.push_back(renderer->openInputDevice(input ? input : kDefaultInputDriver, nullptr));
  if (!application.options.keys.empty()) {
    ScriptInput::theScriptInput().load(application.options.keys);
    impl->inputs.push_back(renderer->openInputDevice(ScriptInput::kDriverName, nullptr));
  }
  application.screen = impl;
  return Screen(impl);
}

unsigned int Screen::setKeyboardFocus(const Layer& layer) {
  if (!impl_) return kLayerRefused;
  if (!layer.valid()) {
    impl_->focus.reset();
    return 0;
  }
  const auto held = std::find_if(impl_->layers.begin(), impl_->layers.end(),
                                 [&layer](const std::shared_ptr<Layer::Impl>& l) { return l.get() == layer.impl(); });
  if (held == impl_->layers.end()) return kLayerRefused;
  impl_->focus = *held;
  return 0;
}

Layer Screen::keyboardFocus() const { return impl_ ? Layer(impl_->focus.lock()) : Layer(); }

Maths::Vec2<float> Screen::physicalAspect() const {
  if (!impl_) return Maths::Vec2<float>(0.0f, 0.0f);
  const Maths::Vec2<float> size = impl_->physicalExtent();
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

}  // namespace J
