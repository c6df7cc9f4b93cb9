/*
 * Keeps cameras in a sorted vector and finds places in it by binary search, reading the keys
 * afresh from the objects' names at each comparison. Insertion, lookup and stepping rest on that
 * one ordering, so it holds only while the names are those the cameras were filed under.
 */
#include "camera/camera_order.h"

#include "camera/object_name.h"
#include "jserver/group.h"
#include "jserver/zone.h"

namespace JEditor {

CameraOrder::Key CameraOrder::keyOf(const J::Camera& camera) {
  return {nameOf(camera.group().zone()), nameOf(camera)};
}

// The camera's name decides only within equal zone names: zone "A", camera "z" comes before zone
// "B", camera "a".
bool CameraOrder::before(const Key& a, const Key& b) {
  const int zones = QString::compare(a.zone, b.zone);
  return zones != 0 ? zones < 0 : QString::compare(a.camera, b.camera) < 0;
}

std::size_t CameraOrder::lowerBound(const Key& key) const {
  std::size_t low = 0;
  std::size_t high = cameras_.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (before(keyOf(cameras_[middle]), key)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

void CameraOrder::insert(const J::Camera& camera) {
  const J::Group group = camera.group();
  if (!camera.valid() || !group.valid() || !group.zone().valid()) return;
  cameras_.insert(cameras_.begin() + static_cast<long>(lowerBound(keyOf(camera))), camera);
}

long CameraOrder::indexOf(const J::Camera& camera) const {
  if (!camera.valid()) return -1;
  const Key key = keyOf(camera);
  // Names may repeat, so the run of equal keys is walked until the camera itself turns up.
  for (std::size_t i = lowerBound(key); i < cameras_.size() && !before(key, keyOf(cameras_[i])); ++i) {
    if (cameras_[i] == camera) return static_cast<long>(i);
  }
  return -1;
}

J::Camera CameraOrder::step(const J::Camera& from, bool next, bool inZone) const {
  const long start = indexOf(from);
  if (start < 0) return J::Camera();
  const long count = static_cast<long>(cameras_.size());
  const J::Zone zone = from.group().zone();
  // Going back adds count - 1 modulo count, so the index stays positive: among 4 cameras, 0 leads
  // to 3. The round ends at the start, and a lone camera finds nothing.
  for (long i = (start + (next ? 1 : count - 1)) % count; i != start; i = (i + (next ? 1 : count - 1)) % count) {
    const J::Camera& candidate = cameras_[static_cast<std::size_t>(i)];
    // Insertion does not look for duplicates, so the same camera can stand in the vector twice.
    if (candidate == from) continue;
    if (!inZone || candidate.group().zone() == zone) return candidate;
  }
  return J::Camera();
}

}  // namespace JEditor
