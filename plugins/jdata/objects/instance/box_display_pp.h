// The form of the box page of the instance dialogs: the X, Y and Z of the box's minimum and maximum corners
// and the choice of local or world coordinates. Widgets and texts only; the page class writes the values.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_box_display_pp.h"

namespace JEditor {

class BoxDisplayPP : public QWidget, public Ui_BoxDisplayPP {
  Q_OBJECT

 public:
  BoxDisplayPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
