// The frame of every object properties dialog: the name row, the tab widget of the pages and the button row.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_j_props.h"

class JProps : public QWidget, public Ui_JProps {
  Q_OBJECT

 public:
  JProps(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};
