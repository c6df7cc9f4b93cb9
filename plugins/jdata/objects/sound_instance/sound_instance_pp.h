// The form of the "Sound Instance" page: the instance's effect, its multi-channel flag, its volume slider with
// the level beside it, the replay mode, the list of its sound's samples and the Play and Stop buttons. Widgets
// and texts only; the page class fills, reads and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_sound_instance_pp.h"

namespace JEditor {

class SoundInstancePP : public QWidget, public Ui_SoundInstancePP {
  Q_OBJECT

 public:
  SoundInstancePP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
