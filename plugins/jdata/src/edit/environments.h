// The zones' environments as the editor shows them, and the background override: while it is on one unnamed
// environment of the run time's in-memory database, fogging in the background colour and ending just before
// the active camera's far clip, stands in every zone, and each zone's own environment is kept in an entry of
// its own. The override never reaches a saved file: around a save the zones get their own back.
#pragma once

#include <vector>

#include "jserver/camera.h"
#include "jserver/environment.h"
#include "jserver/zone.h"

namespace JEditor {

class Environments {
 public:
  // How far before the far clip the fog starts and ends.
  static constexpr float kFogStartBeforeFar = 0.2f;
  static constexpr float kFogEndBeforeFar = 0.1f;

  J::Environment environment(const J::Zone& zone) const;
  unsigned int setEnvironment(const J::Zone& zone, const J::Environment& environment);

  // Applied when the value changes; `camera` gives the fog's distances.
  void setOverride(bool on, const J::Camera& camera);
  bool overrideOn() const { return on_; }
  void setColour(unsigned int argb);
  unsigned int colour() const { return colour_; }
  // The override's fog follows the camera's far clip.
  void followCamera(const J::Camera& camera);
  // The override environment; invalid while it is off.
  const J::Environment& overrideEnvironment() const { return override_; }

  // Before a save the zones' own environments, after it the override again.
  void unplug();
  void replug();
  // The files closed: the zones and the override go, the switch stays.
  void clear();
  // Files opened: the override comes back over their zones when it is on.
  void reapply(const J::Camera& camera);

 private:
  struct Entry {
    J::Zone zone;
    J::Environment own;
  };
  Entry* entryOf(const J::Zone& zone);
  const Entry* entryOf(const J::Zone& zone) const;
  void showOverride(const J::Camera& camera);
  void showOwn();

  bool on_ = false;
  unsigned int colour_ = 0xff000000u;
  J::Environment override_;
  std::vector<Entry> entries_;
};

}  // namespace JEditor
