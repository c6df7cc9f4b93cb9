// The stepping order of the cameras: sorted by the name of the camera's zone, then by the camera's name,
// character code by character code. Stepping starts at a camera of the order and goes round it, in all
// zones or only in that camera's zone.
#pragma once

#include <QtCore/QString>

#include <vector>

#include "jserver/camera.h"

namespace JEditor {

class CameraOrder {
 public:
  // Puts the camera at its place; a camera without a group in a zone is left out.
  void insert(const J::Camera& camera);
  void clear() { cameras_.clear(); }
  const std::vector<J::Camera>& cameras() const { return cameras_; }

  // The camera after (or before) `from` in the order, wrapping round, skipping `from` itself and, with
  // `inZone`, those of other zones; an empty camera when `from` is not in the order or none is found.
  J::Camera step(const J::Camera& from, bool next, bool inZone) const;

 private:
  struct Key {
    QString zone;
    QString camera;
  };

  static Key keyOf(const J::Camera& camera);
  static bool before(const Key& a, const Key& b);
  // The first place whose key is not before the key.
  std::size_t lowerBound(const Key& key) const;
  // The camera's index, or -1.
  long indexOf(const J::Camera& camera) const;

  std::vector<J::Camera> cameras_;
};

}  // namespace JEditor
