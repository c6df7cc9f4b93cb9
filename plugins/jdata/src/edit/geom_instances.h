// Which instances show each geometry: a map the scene-data tool builds when files open and keeps up to date
// as the editor makes and destroys instances.
#pragma once

#include <vector>

#include "jserver/geom.h"
#include "jserver/instance.h"
#include "jutils/vector.h"

namespace JEditor {

// Every instance placed in a zone of the open databases, zone by zone, each group's before those below it;
// the markers in the transient database are left out.
std::vector<J::Instance> everyPlacedInstance();

class GeomInstances {
 public:
  // Every instance placed in a zone of the open databases.
  void rebuild();
  void clear();
  // An instance came (true) or is going; other objects are passed over.
  void onLifetime(const J::Object& object, bool created);
  // The instances of the geometry: all with an invalid group, else those in the group (and below it when
  // `recursive`).
  void find(Utils::Vector<J::Object>& out, const J::Geom& geom, const J::Object& group, bool recursive) const;
  // Every instance of the geometry.
  std::vector<J::Instance> of(const J::Geom& geom) const;

 private:
  struct Entry {
    J::Geom geom;
    std::vector<J::Instance> instances;
  };
  void add(const J::Instance& instance);

  std::vector<Entry> entries_;
};

}  // namespace JEditor
