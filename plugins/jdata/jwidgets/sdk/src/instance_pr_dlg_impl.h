// The dialog of a new instance: its name, the geometry it places and its database file. OK closes it only for
// a valid name and then a valid geometry.
#pragma once

#include <QtWidgets/QDialog>

#include "ui_instance_pr_dlg.h"

class InstancePRDlgImpl : public QDialog, public Ui::InstancePRDlg {
  Q_OBJECT

 public:
  explicit InstancePRDlgImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~InstancePRDlgImpl() override;

 public slots:
  void accept() override;
};
