#include "vis/marker_router.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "jemanager/je_event.h"

namespace JEditor {

namespace {

// The right button is the controller's, for its menu over a marker too.
constexpr std::uint32_t kMarkerButtons = kLeftButton | kMiddleButton;

}  // namespace

// The records by the hash of their object, which holds while it lives, moved or not, and the hashes each
// visualiser's records are under. An object may be registered by several visualisers, one record each: one
// that lets go leaves the others' records, and the events go to the one registered last. A record whose
// object was destroyed unannounced matches no object.
class MarkerRouter::Records {
 public:
  Visualiser* visualiser(const J::Object& object) const {
    const Record* latest = nullptr;
    if (!object.valid()) return nullptr;
    const auto [first, last] = byObject_.equal_range(object.hash());
    for (auto at = first; at != last; ++at) {
      const Record& record = at->second;
      if (record.object == object && record.visualiser && (!latest || record.serial > latest->serial)) {
        latest = &record;
      }
    }
    return latest ? latest->visualiser.data() : nullptr;
  }

  void record(const J::Object& object, Visualiser* visualiser) {
    if (find(object, visualiser) != byObject_.end()) return;
    byObject_.emplace(object.hash(), Record{object, visualiser, ++serial_});
    hashesOf_.emplace(visualiser, object.hash());
  }

  // With no visualiser, every record of the object goes.
  bool erase(const J::Object& object, Visualiser* visualiser) {
    if (visualiser) return eraseOne(object, visualiser);
    bool erased = false;
    while (eraseOne(object, nullptr)) erased = true;
    return erased;
  }

  void forget(Visualiser* visualiser) {
    const auto [first, last] = hashesOf_.equal_range(visualiser);
    for (auto at = first; at != last; ++at) eraseRecordsOf(visualiser, at->second);
    hashesOf_.erase(first, last);
  }

  void clear() {
    byObject_.clear();
    hashesOf_.clear();
  }

 private:
  struct Record {
    J::Object object;
    QPointer<Visualiser> visualiser;
    // The order of registration.
    std::uint64_t serial;
  };
  using ByObject = std::unordered_multimap<std::size_t, Record>;

  // The record of the object and visualiser; with no visualiser, any record of the object.
  ByObject::iterator find(const J::Object& object, const Visualiser* visualiser) {
    if (!object.valid()) return byObject_.end();
    const auto [first, last] = byObject_.equal_range(object.hash());
    const auto found = std::find_if(first, last, [&object, visualiser](const auto& record) {
      return record.second.object == object && (!visualiser || record.second.visualiser == visualiser);
    });
    return found == last ? byObject_.end() : found;
  }

  bool eraseOne(const J::Object& object, const Visualiser* visualiser) {
    const auto found = find(object, visualiser);
    if (found == byObject_.end()) return false;
    unlink(found->second.visualiser.data(), found->first);
    byObject_.erase(found);
    return true;
  }

  void eraseRecordsOf(Visualiser* visualiser, std::size_t hash) {
    const auto [first, last] = byObject_.equal_range(hash);
    for (auto at = first; at != last;) at = at->second.visualiser == visualiser ? byObject_.erase(at) : std::next(at);
  }

  // Forgets one of the hashes filed for the visualiser.
  void unlink(Visualiser* visualiser, std::size_t hash) {
    const auto [first, last] = hashesOf_.equal_range(visualiser);
    const auto found = std::find_if(first, last, [hash](const auto& filed) { return filed.second == hash; });
    if (found != last) hashesOf_.erase(found);
  }

  ByObject byObject_;
  std::unordered_multimap<const Visualiser*, std::size_t> hashesOf_;
  std::uint64_t serial_ = 0;
};

MarkerRouter::MarkerRouter() : records_(std::make_unique<Records>()) {}
MarkerRouter::~MarkerRouter() = default;

void MarkerRouter::registerObject(const J::Object& object, Visualiser* visualiser) {
  if (!object.valid() || !visualiser) return;
  records_->record(object, visualiser);
}

bool MarkerRouter::unregisterObject(const J::Object& object, Visualiser* visualiser) {
  return records_->erase(object, visualiser);
}

Visualiser* MarkerRouter::visualiser(const J::Object& object) const { return records_->visualiser(object); }

void MarkerRouter::forget(Visualiser* visualiser) {
  if (!visualiser) return;
  records_->forget(visualiser);
  if (target_ == visualiser) target_ = nullptr;
  if (hovered_ == visualiser) hovered_ = nullptr;
}

void MarkerRouter::clear() {
  records_->clear();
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
