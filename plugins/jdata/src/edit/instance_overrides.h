// The editor's own state of instances that must never reach a saved file: the objects the user hid, with the
// flags each hidden instance had before (the override table), and the portal instances to be stored with
// load-through off while the engine keeps it on. Around each save the user's flags go back into the engine
// and the editor's afterwards.
#pragma once

#include <vector>

#include "jserver/instance.h"
#include "jserver/portal.h"

namespace JEditor {

class InstanceOverrides {
 public:
  // A hidden instance is invisible, disabled and not intersectable in the engine; its own flags are kept.
  struct Entry {
    J::Instance instance;
    bool visible;
    bool disabled;
    bool intersectable;
  };

  bool isHidden(const J::Object& object) const;
  // Hides (false) or shows the object alone; a group is only marked, its instances are hidden one by one.
  void setHidden(const J::Object& object, bool hidden);

  bool isDisabled(const J::Instance& instance) const;
  bool isIntersectable(const J::Instance& instance) const;
  void setDisabled(const J::Instance& instance, bool on);
  void setIntersectable(const J::Instance& instance, bool on);
  // The table entry of a hidden instance, or null.
  const Entry* entryOf(const J::Object& instance) const;
  Entry* entryOf(const J::Object& instance);

  bool isLoadThrough(const J::PortalInstance& portal) const;
  void setLoadThrough(const J::PortalInstance& portal, bool on);
  // After a file opened: its portals stored with load-through off join the set and are switched on.
  void takeLoadThrough(const J::PortalInstance& portal);

  // Before a save the user's flags, after it the editor's.
  void unplug();
  void replug();
  void clear();

 private:
  std::vector<Entry> entries_;
  std::vector<J::Object> hiddenGroups_;
  std::vector<J::PortalInstance> notThrough_;
};

}  // namespace JEditor
