/*
 * Ties editor layers to engine layers, in both directions. A map keyed by the engine layer's
 * record leads from an engine handle back to its editor layer. Mouse callbacks from the engine go
 * through report() to the current screen, which keeps the pointer state; key callbacks become key
 * events that are posted at once to the layer's own listeners. The camera and image layers wrap
 * engine layers of their kind and pass most calls straight on. setJLayer() and the destructor keep
 * the map in step with the handle.
 */
#include <algorithm>
#include <cmath>

#include "je_screen_impl.h"
#include "jemanager/event_listener.h"
#include "jserver/group.h"
#include "jserver/zone.h"
#include "jutils/avl_tree.h"

namespace JEditor {

namespace {

using Vec2 = Maths::Vec2<float>;
using Vec3 = Maths::Vec3<float>;

// The editor layer of each engine layer, by the engine layer's record.
Utils::AVLTree<J::Layer::Impl*, JeLayer*>& layerMap() {
  // Built on the first call, so a layer made during static initialisation still finds a
  // constructed map.
  static Utils::AVLTree<J::Layer::Impl*, JeLayer*> jlmap;
  return jlmap;
}

// The angle between the ways from `eye` to two points; rounding can push the cosine of a very small angle
// past 1, so it is held to [-1, 1].
float angleBetween(const Vec3& eye, const Vec3& a, const Vec3& b) {
  Vec3 toA = a - eye;
  Vec3 toB = b - eye;
  // Scaling both ways to length 1 makes their dot product the cosine. Ways along (0, 0, 2) and (3,
  // 0, 0) give 0, hence an angle of about 1.571 radians. Neither point may lie at the eye, where
  // there is no direction to scale.
  toA *= Maths::invSqrtf(toA.modulusSquared());
  toB *= Maths::invSqrtf(toB.modulusSquared());
  return std::acos(std::clamp(Maths::dot(toA, toB), -1.0f, 1.0f));
}

// Relies on the current screen being a JeScreenImpl, as JeScreen::create makes it; null stays
// null.
JeScreenImpl* currentScreen() { return static_cast<JeScreenImpl*>(JeScreen::instance()); }

}  // namespace

JeLayer::JeLayer() = default;

JeLayer::~JeLayer() {
  // The router can hold this layer as its current one, so it has to let go before the layer is
  // gone. There may be no screen at this time.
  if (JeScreenImpl* screen = currentScreen()) screen->router().forgetLayer(this);
  // The map is keyed by the engine record, so the entry goes while the handle still holds that
  // record, before destroy().
  forgetJLayer();
  J::Layer& engineLayer = *this;
  engineLayer.removeListener(static_cast<J::MouseListener*>(this));
  engineLayer.removeListener(static_cast<J::KeyboardListener*>(this));
  if (engineLayer.valid()) engineLayer.destroy();
}

void JeLayer::forgetJLayer() {
  // An entry that names another editor layer is left in place: it belongs to whichever layer was
  // set on that engine layer.
  JeLayer* const* held = layerMap().find(J::Layer::impl());
  if (held && *held == this) layerMap().remove(J::Layer::impl());
}

void JeLayer::setJLayer(const J::Layer& layer) {
  // Must come before the assignment: the old entry is found through the record held now, and after
  // the handle changes it would stay in the map, pointing at this layer.
  forgetJLayer();
  static_cast<J::Layer&>(*this) = layer;
  // An invalid handle is held but not entered in the map, so cast() does not lead to this layer.
  if (layer.valid()) layerMap().insert(layer.impl(), this);
}

// Gives null for an invalid handle and for an engine layer that has no editor layer in the map.
JeLayer* JeLayer::cast(const J::Layer& layer) {
  if (!layer.valid()) return nullptr;
  JeLayer* const* found = layerMap().find(layer.impl());
  return found ? *found : nullptr;
}

void JeLayer::addPointerListener(PointerListener& listener) {
  pointerListeners_.addListener(listener);
  // The editor layer itself is the engine's listener; the listeners added here hear of the mouse
  // through pointerListeners_.
  J::Layer::addListener(static_cast<J::MouseListener*>(this));
}

int JeLayer::removePointerListener(PointerListener& listener) {
  const bool removed = pointerListeners_.removeListener(listener);
  // The engine's mouse callbacks are given up once the list is empty; until then the remaining
  // listeners need them.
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

// The plain layer has no camera, so its ray runs along z in layer coordinates: the position (10,
// 20) gives (10, 20, 0) through (10, 20, 1).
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
  // Pressed buttons travel in `down` and released ones in `up`, so a press passes 0 for `up` and a
  // release passes 0 for `down`.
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
  // The engine gives no position with the wheel; null pointers mark the values that this report
  // does not carry.
  report(nullptr, nullptr, 0, 0, &amount);
  return 0;
}

unsigned int JeLayer::onMouseFocus(const J::Layer&, bool gained) {
  // Gaining the focus is reported with the layer alone, without position or buttons. Losing it is
  // not reported.
  if (gained) report(nullptr, nullptr, 0, 0, nullptr);
  return 0;
}

void JeLayer::postKey(unsigned short code, unsigned int value) {
  if (keyListeners_.empty()) return;
  // The event lives on the stack and is posted before this returns, so a listener must not keep a
  // pointer to it.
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

unsigned int JeLayer::onKeyFocus(const J::Layer&, bool gained) {
  postKey(kKeyFocus, gained ? 1 : 0);
  return 0;
}

unsigned int JeLayer::onKeyValue(const J::Layer&, char character) {
  // Going through unsigned char keeps codes above 127 from being sign-extended: where char is
  // signed, 0xE9 arrives as 233 and not as 4294967273.
  postKey(kKeyCharacter, static_cast<unsigned char>(character));
  return 0;
}

void JeCameraLayer::create(RcHandle<JeCameraLayer>& handle, const J::Screen& screen, const J::Camera& camera,
                           const Maths::Vec2<float>& centre, const Maths::Vec2<float>& extent,
                           const Maths::Vec2<float>& unused) {
  auto* layer = new JeCameraLayer;
  // If the engine's layer is not valid, the handle still receives an editor layer, one that is
  // missing from the map.
  layer->setJLayer(J::CameraLayer::create(screen, camera, centre, extent, unused));
  handle.assign(layer);
}

JeCameraLayer* JeCameraLayer::cast(JeLayer* layer) {
  // The engine's own cast decides the kind. The downcast after it holds as long as camera engine
  // layers are wrapped in JeCameraLayer objects.
  if (!layer || !J::CameraLayer::cast(*layer).valid()) return nullptr;
  return static_cast<JeCameraLayer*>(layer);
}

unsigned int JeCameraLayer::setCamera(const J::Camera& camera) { return layer().setCamera(camera); }

J::Camera JeCameraLayer::camera() const { return layer().camera(); }

bool JeCameraLayer::pick(const Vec2& layerPos, J::RayInfo* info) const { return layer().pick(layerPos, info); }

Vec3 JeCameraLayer::dragPointInPlane(const Vec2& layerPos, const Vec3& planePoint, const Vec3& planeNormal) const {
  return layer().dragPointInPlane(layerPos, planePoint, planeNormal);
}

// The world position of the camera: its group's relative to the root of the group's zone.
Vec3 JeCameraLayer::cameraPosition() const {
  const J::Group group = camera().group();
  return group.position(group.zone().root());
}

// Replaces the flat ray by one in world space, from the camera through the world point that
// belongs to the layer position.
void JeCameraLayer::getPointerRay(const Vec2& layerPos, Vec3& start, Vec3& through) {
  through = layer().layerToWorld(layerPos);
  start = cameraPosition();
}

// Measures, in radians, the angle at the camera between the middles of opposite edges. With an
// extent of 800 by 600, x is taken between (0, 300) and (800, 300), and y between (400, 0) and
// (400, 600). Without a camera both stay 0.
void JeCameraLayer::getAngleOfView(Vec2& angle) const {
  angle = Vec2(0.0f, 0.0f);
  if (!camera().valid()) return;
  const J::CameraLayer engineLayer = layer();
  const Vec2 extent = engineLayer.extent();
  const Vec3 eye = cameraPosition();
  const auto world = [&engineLayer](float x, float y) { return engineLayer.layerToWorld(Vec2(x, y)); };
  angle.x = angleBetween(eye, world(0.0f, extent.y / 2), world(extent.x, extent.y / 2));
  angle.y = angleBetween(eye, world(extent.x / 2, 0.0f), world(extent.x / 2, extent.y));
}

void JeImageLayer::create(RcHandle<JeImageLayer>& handle, const J::Screen& screen, const J::Shader& shader,
                          const Vec2& centre, const Vec2& extent, const Vec2& unused, const Maths::Color4b& colour,
                          bool unusedFlag) {
  auto* layer = new JeImageLayer;
  layer->setJLayer(J::ImageLayer::create(screen, shader, centre, extent, unused, colour, unusedFlag));
  handle.assign(layer);
}

unsigned int JeImageLayer::setImageCoordinate(unsigned int corner, const Vec2& coordinate) {
  return layer().setImageCoordinate(corner, coordinate);
}

}  // namespace JEditor
