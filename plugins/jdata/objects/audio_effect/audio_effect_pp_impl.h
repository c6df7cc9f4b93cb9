// The "Effect" page of an audio effect: the kind ("<none>", "Pitch Shift" or "Reverb"), the pitch value of a
// pitch shift and the preset of a reverb. Choosing a kind sets its starting parameter (pitch 0, the "Generic"
// room); a typed pitch is taken when the field loses the focus, and only when the text was changed, so the
// value shown rounded is never written back. The page's own widget updates never reach the engine.
#pragma once

#include <QtCore/QString>

#include "audio_effect/audio_effect_pp.h"
#include "jserver/audio_effect.h"

namespace JEditor {

class AudioEffectPPImpl : public AudioEffectPP {
  Q_OBJECT

 public:
  AudioEffectPPImpl(const J::AudioEffect& effect, bool readOnly, QWidget* parent, const char* name,
                    Qt::WindowFlags flags);
  ~AudioEffectPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Reads the kind and its parameter from the effect again.
  virtual void onObjectChanged();

 protected slots:
  void onEffectActivated(int index);
  void onReverbActivated(int index);
  void onValueLostFocus();

 private:
  // The value widgets cleared and disabled, and the kind of that number shown with its own widget enabled.
  void showEffect(unsigned int number);
  void clearValueWidgets();
  // The pitch field's text, remembered as the one the engine's value gave.
  void showValueText(const QString& text);
  // Switches the effect to the kind's number with its starting parameter; nothing when it has it already.
  void switchToNone();
  void switchToPitch();
  void switchToReverb();

  J::AudioEffect effect_;
  // Set while the page itself sets its widgets: the edit slots then do nothing.
  bool loading_ = false;
  bool readOnly_;
  QString shownValue_;
};

}  // namespace JEditor
