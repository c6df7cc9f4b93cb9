// The form of the "Sound" page: the sound's falloff, range and fades, its effect, its sample list with Add and
// Remove, and the test player. Widgets and texts only; the page class reads, writes and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_sound_pp.h"

namespace JEditor {

class SoundPP : public QWidget, public Ui_SoundPP {
  Q_OBJECT

 public:
  SoundPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
