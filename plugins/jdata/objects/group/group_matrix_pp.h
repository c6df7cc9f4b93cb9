// The form of the group dialog's matrix page: the sixteen elements of the group's matrix in the chosen frame, by row
// and column. Widgets and texts only; the page class fills and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_group_matrix_pp.h"

namespace JEditor {

class GroupMatrixPP : public QWidget, public Ui_GroupMatrixPP {
  Q_OBJECT

 public:
  GroupMatrixPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
