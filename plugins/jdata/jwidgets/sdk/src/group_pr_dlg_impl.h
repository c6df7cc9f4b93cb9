// The dialog of a new group made at a picked point: where it goes, its database file and its name. OK closes
// it only for a valid group name. The caller sets the pick and the camera group, then prepares it.
#pragma once

#include "pr_dialog.h"
#include "ui_group_pr_dlg.h"

class GroupPRDlgImpl : public JEditor::PlacementDialog<Ui::GroupPRDlg> {
  Q_OBJECT

 public:
  explicit GroupPRDlgImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  void prepare();

 public slots:
  void accept() override;
  void onRBClicked(int id);
};
