// The property snapshot of a zone: beside the name and database of every snapshot, the concept name of the
// zone's own environment. Written back, an empty name clears the environment and a name that no longer
// resolves (the environment renamed or gone meanwhile) keeps the one the zone has.
#pragma once

#include <QtCore/QString>

#include "props/j_object_data_impl.h"

namespace JEditor {

class ZoneData : public JObjectDataImpl {
 public:
  ZoneData();
  ~ZoneData() override;

  void read(const J::Object& object, bool copy) override;
  // A changed environment emits childrenChanged with the zone.
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  // A new zone of the recorded name in the recorded database, marked as the editor's.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  const QString& environment() const { return environment_; }

 private:
  QString environment_;
};

}  // namespace JEditor
