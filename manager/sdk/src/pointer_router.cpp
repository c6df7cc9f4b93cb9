/*
 * Turns pointer input into queued events for layers and posts them in batches. setState records
 * position, buttons and wheel; enter, leave and update set that against last_, the event most
 * recently queued or merged, and queue a new event or merge into the waiting one. dispatch swaps
 * the two pools and posts the filled one. During a capture, movement comes from the munger as
 * deltas and not as positions. current_, last_ and the pools hold plain layer pointers, so
 * forgetLayer has to run before a layer goes away.
 */
#include "je_screen_impl.h"
#include "log_category.h"

namespace JEditor {

namespace {

constexpr std::uint32_t kButtons = 0x000000FF;
constexpr std::uint32_t kModifierBits = 0x00003F00;
constexpr std::uint32_t kRefreshedBits = 0x000FFF00;
constexpr std::uint32_t kStateBits = 0x1FFFFFFF;
// The end of a capture also counts as a position change, since positions matter again from then
// on.
constexpr std::uint32_t kCaptureEnded = kPositionedChange | kCaptured;

bool differs(const Maths::Vec2<float>& a, const Maths::Vec2<float>& b) { return a.x != b.x || a.y != b.y; }

}  // namespace

JeScreenImpl::TempPointerRouter::PointerEventImpl::~PointerEventImpl() = default;

void JeScreenImpl::TempPointerRouter::Pool::reset() {
  // Slots from write on have not been used since the last reset, so they are left alone.
  for (std::size_t i = 0; i < write; ++i) {
    events[i] = PointerEventImpl();
    empty[i] = false;
  }
  write = 0;
  read = 0;
}

JeScreenImpl::TempPointerRouter::TempPointerRouter(OsEventMunger* munger) : munger_(munger), pool_(&pools_[0]) {}

JeScreenImpl::TempPointerRouter::~TempPointerRouter() = default;

std::size_t JeScreenImpl::TempPointerRouter::queued() const {
  std::size_t count = 0;
  for (std::size_t i = pool_->read; i < pool_->write; ++i) count += pool_->empty[i] ? 0 : 1;
  return count;
}

unsigned int JeScreenImpl::TempPointerRouter::modifiers() { return munger_ ? munger_->modifiers() : 0u; }

void JeScreenImpl::TempPointerRouter::setState(JeLayer* layer, const Maths::Vec2<float>* layerPos,
                                               const Maths::Vec2<float>* screenPos, unsigned int down,
                                               unsigned int up, const float* wheel) {
  // Another layer is entered only once the current one has been left; if the pool is too full for
  // the leave event, the rest of this input is dropped.
  if (layer != current_ && !leave()) return;
  if (layerPos) layerPos_ = *layerPos;
  if (layerPos && screenPos) screenPos_ = *screenPos;
  if (wheel) wheel_ += *wheel;
  // Bits in both up and down end up set, because up is cleared first: state 0x1 with up 0x1 and
  // down 0x3 gives 0x3.
  state_ = (((state_ & ~up) | down) & ~kRefreshedBits) | kFocus;
  state_ |= modifiers();
  if (current_)
    update();
  else if (layer)
    enter(layer);
}

int JeScreenImpl::TempPointerRouter::capture(ContextLink*, unsigned int buttons) {
  if (!munger_) return -1;
  captureMask_ = buttons & 0x000FFFFF;
  const int result = munger_->beginCapture(captureMask_);
  state_ |= kCaptured;
  return result;
}

void JeScreenImpl::TempPointerRouter::release(ContextLink*) { endCapture(); }

void JeScreenImpl::TempPointerRouter::endCapture() {
  state_ &= ~kCaptured;
  if (munger_) munger_->endCapture();
  captureMask_ = 0;
}

void JeScreenImpl::TempPointerRouter::enter(JeLayer* layer) {
  // With a full pool current_ stays null, so the next setState for the layer tries the entry
  // again.
  if (pool_->write == kPoolSize) return;
  current_ = layer;
  // The entry event carries no position change bit, so fill will not copy the positions; they are
  // put into last_ here.
  last_.setScreenPos(screenPos_);
  last_.setLayerPos(layerPos_);
  wheel_ = 0.0f;
  angle_ = Maths::Vec2<float>(0.0f, 0.0f);
  state_ |= kInside | kFocus;
  queue(kInside | kFocus);
}

bool JeScreenImpl::TempPointerRouter::leave() {
  if (!current_) return true;
  if (state_ & kCaptured) endCapture();
  state_ &= ~(kInside | kCaptured | kFocus);
  // current_ must still be set here, because the leave event is addressed to it.
  if (!update()) return false;
  current_ = nullptr;
  return true;
}

bool JeScreenImpl::TempPointerRouter::update() {
  // Each state bit that differs from last_ becomes a change bit: 0x3 against 0x1 gives 0x2.
  std::uint32_t c = (state_ ^ last_.bstate()) & kStateBits;
  if (wheel_ != 0.0f) c |= kWheelChange;
  if (state_ & kCaptured)
    c |= capturedMotion();
  else if (differs(layerPos_, last_.layerPos()))
    c |= kPositionedChange;
  c &= changeMask_;
  if (!c) return true;
  Pool& pool = *pool_;
  const bool haveLast = pool.write > pool.read && !pool.empty[pool.write - 1] &&
                        pool.events[pool.write - 1].layer() == current_;
  // With no event to merge into, changes wholly outside mergeMask_ queue nothing. last_ is left
  // untouched, so a later update finds the difference again.
  if (!haveLast) return (c & mergeMask_) ? queue(c) : true;
  PointerEvent& lastQueued = pool.events[pool.write - 1];
  const std::uint32_t lastChanges = lastQueued.changes();
  // The waiting event absorbs the new changes if either side has no mergeMask_ bit. Where both
  // have, a repeated bit needs a second event, so that a press and a release of the same button in
  // the mask stay apart; different bits merge only if the position did not change.
  bool merge;
  if (!(lastChanges & mergeMask_) || !(c & mergeMask_))
    merge = true;
  else if (lastChanges & c & mergeMask_)
    merge = false;
  else
    merge = !(c & kPositionedChange);
  if (!merge) return queue(c);
  fill(lastQueued, c);
  last_ = lastQueued;
  return true;
}

bool JeScreenImpl::TempPointerRouter::queue(std::uint32_t changes) {
  Pool& pool = *pool_;
  if (pool.write == kPoolSize) return false;
  // last_ serves as the template: state and positions carry over, while the deltas and change bits
  // of the single event start from zero.
  last_.setCode(kCombined);
  last_.setLayer(current_);
  last_.setDwheel(0.0f);
  last_.setAngleDelta(Maths::Vec2<float>(0.0f, 0.0f));
  last_.setChanges(0);
  fill(last_, changes);
  static_cast<PointerEvent&>(pool.events[pool.write]) = last_;
  pool.empty[pool.write] = false;
  ++pool.write;
  return true;
}

// Deltas are added and the pending amount is cleared, so merging loses none: dwheel 1 with wheel_
// 2 becomes 3. A position change takes precedence over captured motion and leaves angle_ pending.
void JeScreenImpl::TempPointerRouter::fill(PointerEvent& event, std::uint32_t changes) {
  if (changes & kPositionedChange) {
    event.setScreenPos(screenPos_);
    event.setLayerPos(layerPos_);
  } else if (changes & kMovedChange) {
    const Maths::Vec2<float> delta = event.angleDelta();
    event.setAngleDelta(Maths::Vec2<float>(delta.x + angle_.x, delta.y + angle_.y));
    angle_ = Maths::Vec2<float>(0.0f, 0.0f);
  }
  if (changes & kWheelChange) {
    event.setDwheel(event.dwheel() + wheel_);
    wheel_ = 0.0f;
  }
  event.setBstate(state_);
  event.setChanges(event.changes() | changes);
}

std::uint32_t JeScreenImpl::TempPointerRouter::capturedMotion() {
  // The capture lasts while one of its buttons is down. Its end is returned as change bits because
  // the callers' own comparison of states does not show it.
  if (!(captureMask_ & state_)) {
    endCapture();
    return kCaptureEnded;
  }
  Maths::Vec2<float> delta(0.0f, 0.0f);
  if (munger_) munger_->captureDelta(delta);
  angle_ = Maths::Vec2<float>(angle_.x + delta.x, angle_.y + delta.y);
  return (angle_.x != 0.0f || angle_.y != 0.0f) ? kMovedChange : 0u;
}

void JeScreenImpl::TempPointerRouter::dispatch() {
  Pool& posting = *pool_;
  // Swapped before anything else, so whatever is queued from here on, by the refresh below or by a
  // layer's handler, goes out with the next dispatch.
  pool_ = (pool_ == &pools_[0]) ? &pools_[1] : &pools_[0];
  pool_->reset();
  if (current_) {
    // A held button keeps the pointer with its layer even outside the window.
    const bool pointerGone = !(state_ & kButtons) && !(munger_ && munger_->pointerInWindow());
    if (pointerGone) {
      leave();
    } else {
      const std::uint32_t before = state_;
      state_ = (state_ & ~kRefreshedBits) | modifiers();
      // Without a capture the position bit is set regardless of movement, so a resting pointer
      // still gets an event queued at each dispatch.
      std::uint32_t c = ((state_ ^ before) & kModifierBits & mergeMask_) | kPositionedChange;
      if (state_ & kCaptured) c = (c & ~kPositionedChange) | capturedMotion();
      if (c) queue(c);
    }
  }
  post(posting);
}

void JeScreenImpl::TempPointerRouter::post(Pool& pool) {
  // read moves on only after an event is posted, so a forgetLayer called from a handler still
  // reaches the events that wait behind it.
  for (; pool.read < pool.write; ++pool.read) {
    const std::size_t i = pool.read;
    if (pool.empty[i]) continue;
    PointerEvent& event = pool.events[i];
    JeLayer* layer = event.layer();
    if (!layer || !static_cast<J::Layer&>(*layer).valid()) {
      JEMANAGER_ERROR("Posting event to invalid layer!\n");
      continue;
    }
    // The capture bits come from the present state, as a capture may have begun or ended since the
    // event was queued.
    event.setBstate((event.bstate() & ~kCaptureBits) | (state_ & kCaptureBits));
    ContextLink link{this, nullptr, nullptr, &event};
    event.setContext(&link);
    event.JeEvent::router() = this;
    layer->postPointerEvent(event);
    // link lives only for this pass of the loop, so the event must not keep its address.
    event.setContext(nullptr);
  }
}

void JeScreenImpl::TempPointerRouter::forgetLayer(JeLayer* layer) {
  if (current_ == layer) {
    if (state_ & kCaptured) endCapture();
    current_ = nullptr;
  }
  if (last_.layer() == layer) last_.setLayer(nullptr);
  for (Pool& pool : pools_) {
    for (std::size_t i = pool.read; i < pool.write; ++i) {
      // Slots are marked empty and not removed, so that the indexes of a post in progress stay
      // right.
      if (pool.empty[i] || pool.events[i].layer() != layer) continue;
      pool.events[i] = PointerEventImpl();
      pool.empty[i] = true;
    }
  }
}

}  // namespace JEditor
