/*
 * Reads and changes a screen layer's state, such as its depth, visibility and listeners, through a
 * handle, and gives the listener classes callbacks that do nothing. An empty handle refuses
 * changes with kLayerRefused and reads as 0, false or, for screenToLayer, the point it was given.
 * destroy() marks the implementation before taking it off its screen, and later calls check that
 * mark.
 */
#include "jserver/layer.h"

#include <algorithm>

#include "jserver/listeners.h"
#include "screen_impl.h"

namespace J {

KeyboardListener::~KeyboardListener() = default;
// Each callback has a default body that returns 0, so a listener need write only those it handles.
unsigned int KeyboardListener::onKeyPress(const Layer&, unsigned int) { return 0; }
unsigned int KeyboardListener::onKeyRelease(const Layer&, unsigned int) { return 0; }
unsigned int KeyboardListener::onKeyFocus(const Layer&, bool) { return 0; }
unsigned int KeyboardListener::onKeyValue(const Layer&, char) { return 0; }

MouseListener::~MouseListener() = default;
unsigned int MouseListener::onButtonPress(const Layer&, const Maths::Vec2<float>&, const Maths::Vec2<float>&,
                                          unsigned int) {
  return 0;
}
unsigned int MouseListener::onButtonRelease(const Layer&, const Maths::Vec2<float>&, const Maths::Vec2<float>&,
                                            unsigned int) {
  return 0;
}
unsigned int MouseListener::onPosition(const Layer&, const Maths::Vec2<float>&, const Maths::Vec2<float>&) {
  return 0;
}
unsigned int MouseListener::onMove(const Layer&, const Maths::Vec2<float>&) { return 0; }
unsigned int MouseListener::onWheel(const Layer&, float) { return 0; }
unsigned int MouseListener::onMouseFocus(const Layer&, bool) { return 0; }

namespace {

template <class Listener>
unsigned int addTo(std::vector<Listener*>& listeners, Listener* listener) {
  if (!listener) return kLayerRefused;
  // Adding the same listener twice succeeds but keeps one entry, so one removal is enough. The
  // list holds plain pointers and the listeners' destructors do not take them out, so a listener
  // has to be removed before it is deleted.
  if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
  return 0;
}

template <class Listener>
unsigned int removeFrom(std::vector<Listener*>& listeners, Listener* listener) {
  const auto found = std::find(listeners.begin(), listeners.end(), listener);
  if (found == listeners.end()) return kLayerRefused;
  listeners.erase(found);
  return 0;
}

}  // namespace

Layer::~Layer() = default;

int Layer::depth() const { return impl_ ? impl_->depth : 0; }

unsigned int Layer::setDepth(int depth) {
  if (!impl_ || impl_->destroyed) return kLayerRefused;
  impl_->depth = depth;
  return 0;
}

// A destroyed layer is not visible whatever its flag says, while depth() goes on giving the last
// value.
bool Layer::visible() const { return impl_ && !impl_->destroyed && impl_->visible; }

unsigned int Layer::setVisible(bool visible) {
  if (!impl_ || impl_->destroyed) return kLayerRefused;
  impl_->visible = visible;
  return 0;
}

unsigned int Layer::addListener(KeyboardListener* listener) {
  return impl_ ? addTo(impl_->listeners, listener) : kLayerRefused;
}

unsigned int Layer::removeListener(KeyboardListener* listener) {
  return impl_ ? removeFrom(impl_->listeners, listener) : kLayerRefused;
}

unsigned int Layer::addListener(MouseListener* listener) {
  return impl_ ? addTo(impl_->mouseListeners, listener) : kLayerRefused;
}

unsigned int Layer::removeListener(MouseListener* listener) {
  return impl_ ? removeFrom(impl_->mouseListeners, listener) : kLayerRefused;
}

Maths::Vec2<float> Layer::screenToLayer(const Maths::Vec2<float>& point) const {
  return impl_ ? impl_->toLayer(point) : point;
}

Maths::Vec2<float> Layer::extent() const {
  // The cast gives null both for an empty handle and for a layer that is not a placed one;
  // extent() is then 0 by 0, and setExtent and setCenter refuse.
  const auto* placed = dynamic_cast<const PlacedLayerImpl*>(impl_.get());
  return placed ? placed->extent : Maths::Vec2<float>(0.0f, 0.0f);
}

unsigned int Layer::setExtent(const Maths::Vec2<float>& extent) {
  auto* placed = dynamic_cast<PlacedLayerImpl*>(impl_.get());
  if (!placed) return kLayerRefused;
  placed->extent = extent;
  return 0;
}

unsigned int Layer::setCenter(const Maths::Vec2<float>& centre) {
  auto* placed = dynamic_cast<PlacedLayerImpl*>(impl_.get());
  if (!placed) return kLayerRefused;
  placed->centre = centre;
  return 0;
}

unsigned int Layer::destroy() {
  if (!impl_ || impl_->destroyed) return kLayerRefused;
  // Set first, so that a call back into destroy() during the steps below is refused and does not
  // release twice.
  impl_->destroyed = true;
  impl_->release();
  // The layer does not keep its screen alive: the screen may be gone by now, and then there is
  // nothing to be removed from.
  const std::shared_ptr<Screen::Impl> screen = impl_->screen.lock();
  if (screen) screen->remove(impl_.get());
  return 0;
}

}  // namespace J
