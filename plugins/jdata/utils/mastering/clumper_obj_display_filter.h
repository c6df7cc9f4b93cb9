// The form above the mastering tool's object list: which assets it lists (essential, luxury, counted first here,
// counted first elsewhere), grouped by class or not, and the button that opens the selected object's
// properties. Widgets and texts only; the list connects to them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_clumper_obj_display_filter.h"

namespace JEditor {

class ClumperObjDisplayFilter : public QWidget, public Ui_ClumperObjDisplayFilter {
  Q_OBJECT

 public:
  ClumperObjDisplayFilter(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
