// The form of the geometry box page: the X, Y and Z of the box's minimum and maximum corners as labels.
// Widgets and texts only; the page class writes the values.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_lbox_display_pp.h"

namespace JEditor {

class LBoxDisplayPP : public QWidget, public Ui_LBoxDisplayPP {
  Q_OBJECT

 public:
  LBoxDisplayPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
