#include <map>

#include "je_screen_impl.h"
#include "jemanager/event_listener.h"

namespace JEditor {

namespace {

// The editor layer of each engine layer, by the engine layer's record.
std::map<J::Layer::Impl*, JeLayer*>& layerMap() {
  static std::map<J::Layer::Impl*, JeLayer*> jlmap;
  return jlmap;
}

JeScreenImpl* currentScreen() { return static_cast<JeScreenImpl*>(JeScreen::instance()); }

}  // namespace

JeLayer::JeLayer() = default;

JeLayer::~JeLayer() {
  if (JeScreenImpl* screen = currentScreen()) screen->router().forgetLayer(this);
  forgetJLayer();
  J::Layer& engineLayer = *this;
  engineLayer.removeListener(static_cast<J::MouseListener*>(this));
  engineLayer.removeListener(static_cast<J::KeyboardListener*>(this));
  if (engineLayer.valid()) engineLayer.destroy();
}

void JeLayer::forgetJLayer() {
  const auto held = layerMap().find(J::Layer::impl());
  if (held != layerMap().end() && held->second == this) layerMap().erase(held);
}

void JeLayer::setJLayer(const J::Layer& layer) {
  forgetJLayer();
  static_cast<J::Layer&>(*this) = layer;
  if (layer.valid()) layerMap().emplace(layer.impl(), this);
}

JeLayer* JeLayer::cast(const J::Layer& layer) {
  if (!layer.valid()) return nullptr;
  const auto found = layerMap().find(layer.impl());
  return found == layerMap().end() ? nullptr : found->second;
}

void JeLayer::addPointerListener(PointerListener& listener) {
  pointerListeners_.addListener(listener);
  J::Layer::addListener(static_cast<J::MouseListener*>(this));
}

int JeLayer::removePointerListener(PointerListener& listener) {
  const bool removed = pointerListeners_.removeListener(listener);
  if (pointerListeners_.empty()) J::Layer::removeListener(static_cast<J::MouseListener*>(this));
  return removed ? 1 : 0;
}

void JeLayer::addKeyListener(KeyListener& listener) {
  keyListeners_.addListener(listener);
  J::Layer::addListener(static_cast<J::KeyboardListener*>(this));
}

int JeLayer::removeKeyListener(KeyListener& listener) {
  const bool removed = keyListeners_.removeListener(listener);
  if (keyListeners_.empty()) J::Layer::removeListener(static_cast<J::KeyboardListener*>(this));
  return removed ? 1 : 0;
}

int JeLayer::postPointerEvent(PointerEvent& event) { return pointerListeners_.postEvent(event); }

int JeLayer::postKeyEvent(KeyEvent& event) { return keyListeners_.postEvent(event); }

void JeLayer::getPointerRay(const Maths::Vec2<float>& layerPos, Maths::Vec3<float>& start,
                            Maths::Vec3<float>& through) {
  start = Maths::Vec3<float>(layerPos.x, layerPos.y, 0.0f);
  through = Maths::Vec3<float>(layerPos.x, layerPos.y, 1.0f);
}

void JeLayer::report(const Maths::Vec2<float>* layerPos, const Maths::Vec2<float>* screenPos, unsigned int down,
                     unsigned int up, const float* wheel) {
  // The screen is made again while plug-ins keep their layers: without one the report has nowhere to go.
  if (JeScreen* screen = JeScreen::instance()) screen->updatePointerState(this, layerPos, screenPos, down, up, wheel);
}

unsigned int JeLayer::onButtonPress(const J::Layer&, const Maths::Vec2<float>& layerPos,
                                    const Maths::Vec2<float>& screenPos, unsigned int buttons) {
  report(&layerPos, &screenPos, buttons, 0, nullptr);
  return 0;
}

unsigned int JeLayer::onButtonRelease(const J::Layer&, const Maths::Vec2<float>& layerPos,
                                      const Maths::Vec2<float>& screenPos, unsigned int buttons) {
  report(&layerPos, &screenPos, 0, buttons, nullptr);
  return 0;
}

unsigned int JeLayer::onPosition(const J::Layer&, const Maths::Vec2<float>& layerPos,
                                 const Maths::Vec2<float>& screenPos) {
  report(&layerPos, &screenPos, 0, 0, nullptr);
  return 0;
}

unsigned int JeLayer::onMove(const J::Layer&, const Maths::Vec2<float>&) { return 0; }

unsigned int JeLayer::onWheel(const J::Layer&, float amount) {
  report(nullptr, nullptr, 0, 0, &amount);
  return 0;
}

unsigned int JeLayer::onMouseFocus(const J::Layer&, bool gained) {
  if (gained) report(nullptr, nullptr, 0, 0, nullptr);
  return 0;
}

void JeLayer::postKey(unsigned short code, unsigned int value) {
  if (keyListeners_.empty()) return;
  KeyEvent event(code, value);
  keyListeners_.postEvent(event);
}

unsigned int JeLayer::onKeyPress(const J::Layer&, unsigned int key) {
  postKey(kKeyPressed, key);
  return 0;
}

unsigned int JeLayer::onKeyRelease(const J::Layer&, unsigned int key) {
  postKey(kKeyReleased, key);
  return 0;
}

void JeCameraLayer::create(RcHandle<JeCameraLayer>& handle, const J::Screen& screen, const J::Camera& camera,
                           const Maths::Vec2<float>& centre, const Maths::Vec2<float>& extent,
                           const Maths::Vec2<float>& unused) {
  auto* layer = new JeCameraLayer;
  layer->setJLayer(J::CameraLayer::create(screen, camera, centre, extent, unused));
  handle.assign(layer);
}

JeCameraLayer* JeCameraLayer::cast(JeLayer* layer) {
  if (!layer || !J::CameraLayer::cast(*layer).valid()) return nullptr;
  return static_cast<JeCameraLayer*>(layer);
}

unsigned int JeCameraLayer::setCamera(const J::Camera& camera) { return layer().setCamera(camera); }

J::Camera JeCameraLayer::camera() const { return layer().camera(); }

}  // namespace JEditor
