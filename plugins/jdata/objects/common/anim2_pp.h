// The form of the animation playback page of the group and cluster-instance dialogs: an animation chosen by
// name, "Play Backwards" and "Play". Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_anim2_pp.h"

namespace JEditor {

class Anim2PP : public QWidget, public Ui_Anim2PP {
  Q_OBJECT

 public:
  Anim2PP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
