// The form of an fx source's "FxSource" page: the sequence the source emits, its emission rate and its
// gravity. Widgets and texts only; the page class sets the editors up, reads, writes and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_fxs_common_pp.h"

namespace JEditor {

class FXSCommonPP : public QWidget, public Ui_FXSCommonPP {
  Q_OBJECT

 public:
  FXSCommonPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor
