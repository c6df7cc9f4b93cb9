#include "vis/marker_router.h"

#include <algorithm>

#include "jemanager/je_event.h"

namespace JEditor {

namespace {

// The right button is the controller's, for its menu over a marker too.
constexpr std::uint32_t kMarkerButtons = kLeftButton | kMiddleButton;

template <class Records>
auto recordOf(Records& records, const J::Object& object) {
  return std::find_if(records.begin(), records.end(), [&object](const auto& record) { return record.first == object; });
}

}  // namespace

void MarkerRouter::registerObject(const J::Object& object, Visualiser* visualiser) {
  if (!object.valid() || !visualiser) return;
  if (const auto found = recordOf(records_, object); found != records_.end()) {
    found->second = visualiser;
    return;
  }
  records_.emplace_back(object, visualiser);
}

bool MarkerRouter::unregisterObject(const J::Object& object, Visualiser* visualiser) {
  const auto found = recordOf(records_, object);
  if (found == records_.end()) return false;
  if (visualiser && found->second != visualiser) return false;
  records_.erase(found);
  return true;
}

Visualiser* MarkerRouter::visualiser(const J::Object& object) const {
  const auto found = recordOf(records_, object);
  return found == records_.end() ? nullptr : found->second.data();
}

void MarkerRouter::forget(Visualiser* visualiser) {
  if (!visualiser) return;
  for (auto it = records_.begin(); it != records_.end();) {
    it = it->second == visualiser ? records_.erase(it) : std::next(it);
  }
  if (target_ == visualiser) target_ = nullptr;
  if (hovered_ == visualiser) hovered_ = nullptr;
}

void MarkerRouter::clear() {
  records_.clear();
  target_ = nullptr;
  hovered_ = nullptr;
}

int MarkerRouter::route(const PointerEvent& event, const Pick& pick) {
  buttons_.take(event);
  if (dragging_) return routeDrag(event);
  const bool pressed = (buttons_.pressed() & kMarkerButtons) != 0;
  if (!pressed && !event.positioned()) return 0;
  J::RayInfo hit;
  Visualiser* under = pick(event, hit) && hit.hit ? visualiser(hit.instance) : nullptr;
  if (event.positioned()) hover(event, under, hit);
  if (!pressed || !under) return 0;
  target_ = under;
  dragging_ = true;
  const Utils::Ref<Visualiser> keep(under);
  under->onButtonPress(event, &hit);
  return 1;
}

// The rest of a drag goes to the visualiser it began on, while there is one; the drag is the markers' to its
// end either way. A visualiser is kept while it is called, so that it may drop its own mark.
int MarkerRouter::routeDrag(const PointerEvent& event) {
  const Utils::Ref<Visualiser> keep(target_.data());
  if (target_ && event.positioned()) target_->onPosition(event);
  if (target_ && buttons_.released()) target_->onButtonRelease(event);
  if (!buttons_.held()) {
    dragging_ = false;
    target_ = nullptr;
  }
  return 1;
}

void MarkerRouter::hover(const PointerEvent& event, Visualiser* under, const J::RayInfo& pick) {
  if (hovered_ == under) return;
  if (const Utils::Ref<Visualiser> left(hovered_.data()); left) left->onMouseOver(event, false, &pick);
  hovered_ = under;
  const Utils::Ref<Visualiser> entered(under);
  if (entered) entered->onMouseOver(event, true, &pick);
}

}  // namespace JEditor
