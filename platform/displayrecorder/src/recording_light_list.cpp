/*
 * Keeps bare light pointers in a vector and records each call before acting on it. It never
 * deletes a light, and duplicates or null are stored like any other entry.
 */
#include "recording_light_list.h"

#include <algorithm>

namespace DisplayRecorder {

RecordingLightList::RecordingLightList() : recorded_("lights", static_cast<Draw::SimpleLightList*>(this)) {}

RecordingLightList::~RecordingLightList() = default;

unsigned int RecordingLightList::add(Draw::SimpleLight* light) {
  recorded_.record("add(%s)", nameOf(light).c_str());
  lights_.push_back(light);
  // The index is valid only until an earlier entry is removed, since erasing shifts later ones
  // down.
  return static_cast<unsigned int>(lights_.size() - 1);
}

bool RecordingLightList::remove(Draw::SimpleLight* light) {
  recorded_.record("remove(%s)", nameOf(light).c_str());
  // Only the first match goes; a light added twice remains once.
  const auto found = std::find(lights_.begin(), lights_.end(), light);
  if (found == lights_.end()) return false;
  lights_.erase(found);
  return true;
}

void RecordingLightList::clear() {
  recorded_.record("clear()");
  lights_.clear();
}

}  // namespace DisplayRecorder
