// The tripod of the active group: the handles that move the group along an axis or in a plane and turn it
// about an axis, each drag one undo step. The group visualiser of the active kind owns one and passes it the
// pointer's events; the tripod registers its handles for that visualiser and follows the group preferences,
// the controller's coordinate system and mode and the active camera itself. A group in a read-only file gets
// a dim tripod that ignores the pointer.
#pragma once

#include <memory>

#include "jserver/group.h"

namespace J {
struct RayInfo;
}  // namespace J

namespace JEditor {

class PointerEvent;
class Visualiser;

class GroupTripod {
 public:
  // The handles' pointer events reach the owner through the visualiser manager; without an owner they are
  // registered for none.
  explicit GroupTripod(const J::Group& group, Visualiser* owner = nullptr);
  ~GroupTripod();
  GroupTripod(const GroupTripod&) = delete;
  GroupTripod& operator=(const GroupTripod&) = delete;

  void unplug();
  void replug();

  void onButtonPress(const PointerEvent& event, const J::RayInfo* pick);
  void onButtonRelease(const PointerEvent& event);
  void onPosition(const PointerEvent& event);
  void onMouseOver(const PointerEvent& event, bool entered, const J::RayInfo* pick);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace JEditor
