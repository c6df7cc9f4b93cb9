#include "group/group_tripod.h"

namespace JEditor {

class GroupTripod::Impl {
 public:
  explicit Impl(const J::Group& marked) : group(marked) {}
  J::Group group;
};

GroupTripod::GroupTripod(const J::Group& group) : impl_(std::make_unique<Impl>(group)) {}
GroupTripod::~GroupTripod() = default;
void GroupTripod::unplug() {}
void GroupTripod::replug() {}
void GroupTripod::onButtonPress(const PointerEvent&, const J::RayInfo*) {}
void GroupTripod::onButtonRelease(const PointerEvent&) {}
void GroupTripod::onPosition(const PointerEvent&) {}
void GroupTripod::onMouseOver(const PointerEvent&, bool, const J::RayInfo*) {}

}  // namespace JEditor
