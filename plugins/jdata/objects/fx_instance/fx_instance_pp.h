// The form of an fx instance's "Fx" page: whether the instance overrides its source's emission rate, and its
// own rate. Widgets and texts only; the page class reads, writes and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_fx_instance_pp.h"

namespace JEditor {

class FXInstancePP : public QWidget, public Ui_FXInstancePP {
  Q_OBJECT

 public:
  FXInstancePP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor
