// The property snapshot of an intersection mesh: the geometry's capability flags. Intersection meshes come
// from the exporters, so a snapshot neither makes, finds nor destroys one.
#pragma once

#include "geom/geom_data.h"

namespace JEditor {

class IMeshData : public GeomData {
 public:
  IMeshData();
  ~IMeshData() override;

  // Invalid handles; destroy does nothing.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;
};

}  // namespace JEditor
