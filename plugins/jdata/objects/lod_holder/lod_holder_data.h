// The property snapshot of a level-of-detail holder: the name, the database, the seven geometry flags, the
// distance range of a level and the transition time between levels. A holder cannot be made again, found or
// destroyed through its snapshot.
#pragma once

#include "geom/geom_data.h"

namespace JEditor {

class LodHolderData : public GeomData {
 public:
  LodHolderData();
  ~LodHolderData() override;

  // The range and time are left as they were for an object that is no holder.
  void read(const J::Object& object, bool copy) override;
  // The geometry's part, then the range and the time each when it differs by more than 0.001.
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  // An invalid handle.
  J::Object create() override;
  J::Object find() override;
  // Nothing.
  void destroy() override;

  float lodRange() const { return lodRange_; }
  float lodTransitionTime() const { return lodTransitionTime_; }

 private:
  float lodRange_ = 0.0f;
  float lodTransitionTime_ = 0.0f;
};

}  // namespace JEditor
