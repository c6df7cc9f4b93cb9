// The property snapshot of a transition: the name, the database and the seven geometry flags. A transition
// cannot be made again, found or destroyed through its snapshot.
#pragma once

#include "geom/geom_data.h"

namespace JEditor {

class TransitionData : public GeomData {
 public:
  TransitionData();
  ~TransitionData() override;

  // An invalid handle.
  J::Object create() override;
  J::Object find() override;
  // Nothing.
  void destroy() override;
};

}  // namespace JEditor
