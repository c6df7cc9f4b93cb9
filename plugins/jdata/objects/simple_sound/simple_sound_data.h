// The property snapshot of a simple sound: the concept names of its sample's clip and of its audio effect,
// its volume and its fades. Written back, a changed sample or effect emits childrenChanged once, after both
// are written; an empty name clears the link, and a name that no longer resolves (the clip or effect renamed
// or gone meanwhile) keeps the one the sound has.
#pragma once

#include <QtCore/QString>

#include "props/j_object_data_impl.h"

namespace J {
class SimpleSound;
}  // namespace J

namespace JEditor {

class SimpleSoundData : public JObjectDataImpl {
 public:
  SimpleSoundData();
  ~SimpleSoundData() override;

  void read(const J::Object& object, bool copy) override;
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  // A new simple sound of the recorded name in the recorded database.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  const QString& sampleClip() const { return sampleClip_; }
  const QString& audioEffect() const { return audioEffect_; }
  float volume() const { return volume_; }
  float fadeIn() const { return fadeIn_; }
  float fadeOut() const { return fadeOut_; }

 private:
  bool writeFades(J::SimpleSound& sound) const;
  bool writeSample(J::SimpleSound& sound) const;
  bool writeEffect(J::SimpleSound& sound) const;

  QString sampleClip_;
  QString audioEffect_;
  float volume_ = 0.0f;
  float fadeIn_ = 0.0f;
  float fadeOut_ = 0.0f;
};

}  // namespace JEditor
