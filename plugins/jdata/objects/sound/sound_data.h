// The property snapshot of a sound: beside what every geometry records, its falloff, range and fades, the
// concept names of its samples' clips in order, and its audio-effect override by concept name. Written back,
// a changed range resets the boxes of the sound's instances, and a changed sample list or override emits
// childrenChanged once, after both are written. Recorded clips gone meanwhile are left out of the samples.
// An empty override name clears the override; a name that no longer resolves (the effect renamed or gone
// meanwhile) keeps the one the sound has.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "geom/geom_data.h"

namespace J {
class Sound;
}  // namespace J

namespace JEditor {

class SoundData : public GeomData {
 public:
  SoundData();
  ~SoundData() override;

  void read(const J::Object& object, bool copy) override;
  bool write(const J::Object& object, bool copy) override;
  bool equals(const JObjectData& other) const override;
  // A new sound of the recorded name in the recorded database.
  J::Object create() override;
  J::Object find() override;
  void destroy() override;

  float falloff() const { return falloff_; }
  float range() const { return range_; }
  const QStringList& sampleClips() const { return sampleClips_; }
  float fadeIn() const { return fadeIn_; }
  float fadeOut() const { return fadeOut_; }
  const QString& effectOverride() const { return effectOverride_; }

  // The concept names of the stored clips of the sound's samples, in sample order.
  static QStringList sampleClipNames(const J::Sound& sound);

 private:
  bool writeDistances(J::Sound& sound);
  bool writeFades(J::Sound& sound);
  bool writeEffect(J::Sound& sound);
  bool writeSamples(J::Sound& sound);

  float falloff_ = 0.0f;
  float range_ = 0.0f;
  QStringList sampleClips_;
  float fadeIn_ = 0.0f;
  float fadeOut_ = 0.0f;
  QString effectOverride_;
};

}  // namespace JEditor
