// The form of the microphone page: the input type, the volume and the effect override. Widgets and texts
// only; the page class reads and writes them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_microphone_pp.h"

namespace JEditor {

class MicrophonePP : public QWidget, public Ui_MicrophonePP {
  Q_OBJECT

 public:
  MicrophonePP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
