// The "Simple Sound" page: the fades, the volume, the sample's audio clip with what it sounds like (duration,
// rate, depth, voices, type) and the effect, and a "Test" box that plays and stops the sound, usable also in a
// read-only dialog. A read never writes: what the choosers cannot show (an internal effect or clip) stays on
// the sound, and the volume slider's nearest position is not taken for the stored level. Closing the page
// stops the sound it played unless it is the ambient sound of the zone the editor listens in.
#pragma once

#include "jserver/simple_sound.h"
#include "simple_sound/simple_sound_pp.h"

namespace JEditor {

class SSoundPPImpl : public SimpleSoundPP {
  Q_OBJECT

 public:
  SSoundPPImpl(const J::SimpleSound& sound, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~SSoundPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Reads the fades, the volume, the effect and the clip from the sound again.
  virtual void onObjectChanged();

 protected slots:
  void onFadeInChanged(float value);
  void onFadeOutChanged(float value);
  void onClipChanged(const J::Object& object);
  void onEffectChanged(const J::Object& object);
  void onChangedVolume(int position);
  void onPlayClicked();
  void onStopClicked();

 private:
  // The fields of the sample of the clip the chooser shows, or empty ones.
  void showSample();

  J::SimpleSound sound_;
};

}  // namespace JEditor
