// The property snapshot of a region: beside the name, database and capability flags of every geometry, the
// region's box in its own frame. Boxes compare within 0.001; a box written back makes the instances of the
// region take their boxes again.
#pragma once

#include "geom/geom_data.h"
#include "jmaths/box.h"

namespace JEditor {

class RegionData : public GeomData {
 public:
  RegionData();
  ~RegionData() override;

  // The box is left as it was for an object that is no region.
  void read(const J::Object& object, bool copy) override;
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  const Maths::Box3f& box() const { return box_; }

 private:
  Maths::Box3f box_;
};

}  // namespace JEditor
