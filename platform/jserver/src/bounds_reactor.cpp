/*
 * Tells listeners when another instance enters or leaves the bounds of a watched one. A reactor
 * handle shares its watched instance and listener list with its copies through one Impl. The
 * application hands the bodies of its reactors to the world in watchReactors, and receive turns
 * the world's bounds messages into calls on the listeners of the reactors concerned.
 */
#include "jserver/bounds_reactor.h"

#include <algorithm>
#include <vector>

#include "application_impl.h"
#include "jkworld/api_message.h"
#include "jkworld/body.h"
#include "jkworld/world.h"
#include "jserver/listeners.h"
#include "world_handle.h"

namespace J {

// The listeners are borrowed pointers that nothing here deletes, so a listener has to be removed
// before it is destroyed.
struct BoundsReactor::Impl {
  Instance instance;
  std::vector<BoundsListener*> listeners;
};

BoundsListener::~BoundsListener() = default;
void BoundsListener::onEnter(const BoundsReactor&, const Instance&) {}
void BoundsListener::onLeave(const BoundsReactor&, const Instance&) {}

BoundsReactor BoundsReactor::create(const Instance& instance) {
  if (!pinnedAs<JtBody>(instance).valid()) return BoundsReactor();
  Instance watched = instance;
  // The instance comes in const, so the flag is set through a copy of the handle; the copy is also
  // what the reactor keeps.
  watched.setBoundsEvent(true);
  auto impl = std::make_shared<Impl>();
  impl->instance = watched;
  return BoundsReactor(impl);
}

Instance BoundsReactor::instance() const { return impl_ ? impl_->instance : Instance(); }

unsigned int BoundsReactor::addListener(BoundsListener* listener) {
  if (!impl_ || !listener) return kRefused;
  std::vector<BoundsListener*>& listeners = impl_->listeners;
  // Adding a listener twice succeeds but keeps one entry, so it is called once for an event and a
  // single removal takes it out.
  if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
  return 0;
}

unsigned int BoundsReactor::removeListener(BoundsListener* listener) {
  if (!impl_) return kRefused;
  std::vector<BoundsListener*>& listeners = impl_->listeners;
  const auto found = std::find(listeners.begin(), listeners.end(), listener);
  if (found == listeners.end()) return kRefused;
  listeners.erase(found);
  return 0;
}

void Application::Impl::watchReactors() const {
  Utils::Vector<JtProtector<JtBody>> bodies;
  for (const BoundsReactor& reactor : reactors) {
    const JtProtector<JtBody> body = pinnedAs<JtBody>(reactor.instance());
    // A reactor whose instance no longer gives a body is left out of the list.
    if (body.valid()) bodies.add(body);
  }
  JtWorld::theWorld()->boundsInstances(bodies);
}

void Application::Impl::receive(const JtMessage& message) {
  const JtAPIMessage* event = dynamic_cast<const JtAPIMessage*>(&message);
  if (!event || (event->type() != JtAPIMessage::kEnterBounds && event->type() != JtAPIMessage::kExitBounds)) return;
  const bool entering = event->type() == JtAPIMessage::kEnterBounds;
  // A copy, so that a listener may add or remove reactors while the loop runs; a reactor added
  // then is first told of the next message.
  const std::vector<BoundsReactor> told = reactors;
  for (const BoundsReactor& reactor : told) {
    const JtOIDRefBase watched = referenceAs<JtBody>(reactor.instance());
    JtOIDRefBase other;
    // Either party may be the watched one: for subject A and argument B, a reactor on A is told of
    // B and a reactor on B is told of A.
    if (watched == event->subject()) {
      other = event->argument();
    } else if (watched == event->argument()) {
      other = event->subject();
    } else {
      continue;
    }
    const Instance instance = handleOf<Instance>(other);
    // Copied for the same reason: a callback may change this reactor's list, which would
    // invalidate the iterators of a loop over the list itself.
    const std::vector<BoundsListener*> reactorListeners = reactor.impl()->listeners;
    for (BoundsListener* listener : reactorListeners) {
      if (entering) {
        listener->onEnter(reactor, instance);
      } else {
        listener->onLeave(reactor, instance);
      }
    }
  }
}

}  // namespace J
