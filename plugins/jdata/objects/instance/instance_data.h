// The property snapshot of an instance, the base of every instance kind's: beside the name and database of
// every snapshot, its group and geometry (by concept name) and its seven capability flags, intersectable and
// disabled as the scene-data tool reports them with its overrides. A copy leaves the instance in its group.
#pragma once

#include <QtCore/QString>

#include "jserver/geom.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "props/j_object_data_impl.h"

namespace JEditor {

class InstanceData : public JObjectDataImpl {
 public:
  InstanceData();
  ~InstanceData() override;

  void read(const J::Object& object, bool copy) override;
  // Unless `copy` is set the instance goes back into the recorded group; each flag that differs is set.
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  // A new instance of the recorded name, geometry and group in the recorded database.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  // The recorded group and geometry; invalid handles when they are not recorded or no longer exist.
  J::Group findGroup() const;
  J::Geom findGeom() const;

 private:
  struct Flags {
    bool visible = false;
    bool intersectable = false;
    bool collidee = false;
    bool collider = false;
    bool boundsEvent = false;
    bool lightable = false;
    bool disabled = false;
    bool operator==(const Flags& other) const;
  };

  bool writeGroup(J::Instance& instance);
  bool writeFlags(J::Instance& instance);

  QString group_;
  QString geom_;
  Flags flags_;
};

}  // namespace JEditor
