// The property snapshot of a microphone: the instance snapshot's fields, then its volume, its input type and
// its audio-effect override by concept name. Written back, a changed override emits childrenChanged; an empty
// name clears the override and a name that no longer resolves (the effect renamed or gone meanwhile) keeps
// the one the microphone has. A new microphone goes into the recorded group and database.
#pragma once

#include <QtCore/QString>

#include "instance/instance_data.h"
#include "jserver/sound_instance.h"

namespace JEditor {

class MicrophoneData : public InstanceData {
 public:
  MicrophoneData();
  ~MicrophoneData() override;

  void read(const J::Object& object, bool copy) override;
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  float volume() const { return volume_; }
  J::Microphone::InputType inputType() const { return inputType_; }
  const QString& effectOverride() const { return effectOverride_; }

 private:
  float volume_ = 0.0f;
  J::Microphone::InputType inputType_ = J::Microphone::kHead;
  QString effectOverride_;
};

}  // namespace JEditor
