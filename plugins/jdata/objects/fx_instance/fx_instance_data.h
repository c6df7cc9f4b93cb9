// The property snapshot of an fx instance: beside what every instance records, whether it overrides its
// source's generation rate and, while it does, its own rate. Both start at zero, so that two snapshots of
// one instance without the override compare equal.
#pragma once

#include "instance/instance_data.h"

namespace JEditor {

class FXInstanceData : public InstanceData {
 public:
  FXInstanceData();
  ~FXInstanceData() override;

  // The rate is read only while the override is on.
  void read(const J::Object& object, bool copy) override;
  // The override flag first, then, while it is on, the rate when it differs.
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  // A new fx instance of the recorded name, source and group in the recorded database.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

 private:
  bool overrideGenRate_ = false;
  float generationRate_ = 0.0f;
};

}  // namespace JEditor
