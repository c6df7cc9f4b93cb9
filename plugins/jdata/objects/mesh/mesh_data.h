// The property snapshot of a mesh: the geometry's capability flags. Meshes come from the exporters, so a
// snapshot neither makes, finds nor destroys one.
#pragma once

#include "geom/geom_data.h"

namespace JEditor {

class MeshData : public GeomData {
 public:
  MeshData();
  ~MeshData() override;

  // Invalid handles; destroy does nothing.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;
};

}  // namespace JEditor
