// The base of the property snapshots of geometries: beside the name and database of every snapshot, the
// seven capability flags of the geometry. A write calls the setter of each flag that differs and only those.
#pragma once

#include "jserver/geom.h"
#include "props/j_object_data_impl.h"

namespace JEditor {

class GeomData : public JObjectDataImpl {
 public:
  // The flags in field order.
  struct Flags {
    bool visible = false;
    bool intersectable = false;
    bool collidee = false;
    bool collider = false;
    bool boundsEvent = false;
    bool lightable = false;
    bool disabled = false;
  };

  GeomData();
  ~GeomData() override;

  // The flags are left as they were for an object that is no geometry.
  void read(const J::Object& object, bool copy) override;
  // The name, then each flag that differs from the geometry's; nothing beyond the name for a non-geometry.
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;

  const Flags& flags() const { return flags_; }

 private:
  Flags flags_;
};

}  // namespace JEditor
