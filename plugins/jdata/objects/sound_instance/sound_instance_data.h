// The property snapshot of a sound instance: beside what every instance records, its multi-channel flag, its
// volume and its audio-effect override by concept name. Written back, an empty name clears the override and
// a name that no longer resolves (the effect renamed or gone meanwhile) keeps the one the instance has.
#pragma once

#include <QtCore/QString>

#include "instance/instance_data.h"

namespace JEditor {

class SoundInstanceData : public InstanceData {
 public:
  SoundInstanceData();
  ~SoundInstanceData() override;

  void read(const J::Object& object, bool copy) override;
  // A changed override emits childrenChanged with the instance.
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  // A new instance of the recorded name, sound and group in the recorded database.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  bool multiChannel() const { return multiChannel_; }
  float volume() const { return volume_; }
  const QString& effectOverride() const { return effectOverride_; }

 private:
  bool multiChannel_ = false;
  float volume_ = 0.0f;
  QString effectOverride_;
};

}  // namespace JEditor
