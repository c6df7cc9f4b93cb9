// The tripod of the active group: the handles that move the group along an axis or in a plane and turn it
// about an axis. The group visualiser of the active kind owns one and passes it the pointer's events; the
// tripod follows the group preferences' signals itself.
#pragma once

#include <memory>

#include "jserver/group.h"

namespace J {
struct RayInfo;
}  // namespace J

namespace JEditor {

class PointerEvent;

class GroupTripod {
 public:
  explicit GroupTripod(const J::Group& group);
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
