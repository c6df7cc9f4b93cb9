// The form of the simple-sound page: the fades and the volume, the sample's clip and what it sounds like, the
// effect, and the box that plays the sound for a test. Widgets and texts only; the page class reads and writes
// them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_simple_sound_pp.h"

namespace JEditor {

class SimpleSoundPP : public QWidget, public Ui_SimpleSoundPP {
  Q_OBJECT

 public:
  SimpleSoundPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
