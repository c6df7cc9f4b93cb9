// The "Microphone" page: how the microphone hears ("Simple" or "Head"), its volume and the effect that
// overrides its zone's. A read never writes: the volume slider's nearest position is not taken for the
// stored level, and an override that the chooser cannot show (an internal effect) stays on the microphone.
#pragma once

#include "jserver/sound_instance.h"
#include "microphone/microphone_pp.h"

namespace JEditor {

class MicrophonePPImpl : public MicrophonePP {
  Q_OBJECT

 public:
  MicrophonePPImpl(const J::Microphone& microphone, bool readOnly, QWidget* parent, const char* name,
                   Qt::WindowFlags flags);
  ~MicrophonePPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Reads the type, the volume and the effect override from the microphone again.
  virtual void onObjectChanged();

 protected slots:
  void onChangedVolume(int position);
  void onTypeActivated(const QString& text);
  void onEffectChanged(const J::Object& object);

 private:
  J::Microphone microphone_;
};

}  // namespace JEditor
