// The property snapshot of a skin: the name, the database and the seven geometry flags. A skin cannot be made
// again, found or destroyed through its snapshot.
#pragma once

#include "geom/geom_data.h"

namespace JEditor {

class SkinData : public GeomData {
 public:
  SkinData();
  ~SkinData() override;

  // An invalid handle.
  J::Object create() override;
  J::Object find() override;
  // Nothing.
  void destroy() override;
};

}  // namespace JEditor
