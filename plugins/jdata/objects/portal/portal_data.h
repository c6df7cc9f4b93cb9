// The property snapshot of a portal: the name, the database and the seven geometry flags. A portal cannot be
// made again, found or destroyed through its snapshot: the exporters make portals.
#pragma once

#include "geom/geom_data.h"

namespace JEditor {

class PortalData : public GeomData {
 public:
  PortalData();
  ~PortalData() override;

  // An invalid handle.
  J::Object create() override;
  J::Object find() override;
  // Nothing.
  void destroy() override;
};

}  // namespace JEditor
