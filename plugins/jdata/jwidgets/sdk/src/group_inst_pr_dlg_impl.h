// The dialog of a new instance made at a picked point together with the group that carries it: where the
// group goes, the database file, the group's and the instance's names and the geometry. OK closes it only for
// a valid group name, instance name and geometry, tested in that order. Leaving the group name copies it into
// an empty instance name.
#pragma once

#include "pr_dialog.h"
#include "ui_group_inst_pr_dlg.h"

class GroupInstPRDlgImpl : public JEditor::PlacementDialog<Ui::GroupInstPRDlg> {
  Q_OBJECT

 public:
  explicit GroupInstPRDlgImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  void prepare();

 public slots:
  void accept() override;
  void onRBClicked(int id);
  void onGroupLostFocus();
};
