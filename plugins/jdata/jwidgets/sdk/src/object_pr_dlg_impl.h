// The dialog of a plain new object: its name and its database file. OK closes it only for a valid name.
#pragma once

#include <QtWidgets/QDialog>

#include "ui_object_pr_dlg.h"

class ObjectPRDlgImpl : public QDialog, public Ui::ObjectPRDlg {
  Q_OBJECT

 public:
  explicit ObjectPRDlgImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~ObjectPRDlgImpl() override;

 public slots:
  void accept() override;
};
