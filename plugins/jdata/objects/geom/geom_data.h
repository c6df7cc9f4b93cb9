// The base of the property snapshots of geometries: beside the name and database of every snapshot, the
// seven capability flags of the geometry and, since switching a capability off at the geometry switches it
// off on its instances, those of each instance that shows it. A write calls the setter of each flag that
// differs and only those, and announces each instance it changed.
#pragma once

#include <vector>

#include "jserver/geom.h"
#include "jserver/instance.h"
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

  // The flags are left as they were for an object that is no geometry; a copy records no instances.
  void read(const J::Object& object, bool copy) override;
  // The name, then each flag that differs from the geometry's, then unless `copy` is set each recorded
  // instance's that differs; nothing beyond the name for a non-geometry.
  bool write(const J::Object& object, bool copy) override;
  // The geometry's flags and those of each instance recorded in both.
  bool equals(const JObjectData& other) const override;

  const Flags& flags() const { return flags_; }

 private:
  // An instance of the geometry with its flags, intersectable and disabled as the scene-data tool reports
  // them with its overrides.
  struct InstanceFlags {
    J::Instance instance;
    Flags flags;
    // An instance the tool hides shows nothing of its own visibility: that is kept aside with the tool, and is
    // neither recorded nor written here.
    bool hidden = false;
  };

  void readInstances(const J::Geom& geom);
  // Whether it set a flag.
  static bool writeInstance(InstanceFlags& recorded);

  Flags flags_;
  std::vector<InstanceFlags> instances_;
};

}  // namespace JEditor
