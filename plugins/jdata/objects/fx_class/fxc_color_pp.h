// The form of an fx class's colour page: the start and end colours, their loop and blending. Widgets and
// texts only; the page class reads and writes them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_fxc_color_pp.h"

namespace JEditor {

class FXCColorPP : public QWidget, public Ui_FXCColorPP {
  Q_OBJECT

 public:
  FXCColorPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor
