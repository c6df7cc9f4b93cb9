// The form of the audio-effect page: the effect kind, and below it the pitch value or the reverb preset.
// Widgets and texts only; the page class reads and writes them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_audio_effect_pp.h"

namespace JEditor {

class AudioEffectPP : public QWidget, public Ui_AudioEffectPP {
  Q_OBJECT

 public:
  AudioEffectPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
