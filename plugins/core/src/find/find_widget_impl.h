// The find bar above the tree: a class chosen among the object-item builders' labels, a name pattern and a
// find button; the button, or Return in the name field, runs the find.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_find_widget.h"

namespace JEditor {

class FindWidgetImpl : public QWidget, public Ui::FindWidget {
  Q_OBJECT

 public:
  FindWidgetImpl(QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~FindWidgetImpl() override;

 private slots:
  void onFind();
};

}  // namespace JEditor
