#include "jserver/layer.h"

#include <algorithm>

#include "jserver/listeners.h"
#include "screen_impl.h"

namespace J {

KeyboardListener::~KeyboardListener() = default;
unsigned int KeyboardListener::onKeyPress(const Layer&, unsigned int) { return 0; }
unsigned int KeyboardListener::onKeyRelease(const Layer&, unsigned int) { return 0; }

Layer::~Layer() = default;

int Layer::depth() const { return impl_ ? impl_->depth : 0; }

unsigned int Layer::setDepth(int depth) {
  if (!impl_ || impl_->destroyed) return kLayerRefused;
  impl_->depth = depth;
  return 0;
}

bool Layer::visible() const { return impl_ && !impl_->destroyed && impl_->visible; }

unsigned int Layer::setVisible(bool visible) {
  if (!impl_ || impl_->destroyed) return kLayerRefused;
  impl_->visible = visible;
  return 0;
}

unsigned int Layer::addListener(KeyboardListener* listener) {
  if (!impl_ || !listener) return kLayerRefused;
  std::vector<KeyboardListener*>& listeners = impl_->listeners;
  if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
  return 0;
}

unsigned int Layer::removeListener(KeyboardListener* listener) {
  if (!impl_) return kLayerRefused;
  std::vector<KeyboardListener*>& listeners = impl_->listeners;
  const auto found = std::find(listeners.begin(), listeners.end(), listener);
  if (found == listeners.end()) return kLayerRefused;
  listeners.erase(found);
  return 0;
}

unsigned int Layer::destroy() {
  if (!impl_ || impl_->destroyed) return kLayerRefused;
  impl_->destroyed = true;
  impl_->release();
  const std::shared_ptr<Screen::Impl> screen = impl_->screen.lock();
  if (screen) screen->remove(impl_.get());
  return 0;
}

}  // namespace J
