// The form of the environment's sound page: the ambient sound and the audio effect.
// Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_env_sound_pp.h"

namespace JEditor {

class EnvSoundPP : public QWidget, public Ui_EnvSoundPP {
  Q_OBJECT

 public:
  EnvSoundPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
