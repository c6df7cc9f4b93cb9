// The dialog of a new instance made at a picked point together with the group that carries it: where the
// group goes, the database file, the group's and the instance's names and the geometry. OK closes it only for
// a valid group name, instance name and geometry, tested in that order. Leaving the group name copies it into
// an empty instance name.
#pragma once

#include <QtWidgets/QDialog>

#include <memory>

#include "placement.h"
#include "ui_group_inst_pr_dlg.h"

class GroupInstPRDlgImpl : public QDialog, public Ui::GroupInstPRDlg {
  Q_OBJECT

 public:
  explicit GroupInstPRDlgImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~GroupInstPRDlgImpl() override;

  void setPick(const J::RayInfo& pick) { placement_->setPick(pick); }
  void setCameraGroup(const J::Group& cameraGroup) { placement_->setCameraGroup(cameraGroup); }
  void prepare();
  Maths::Vec3<float> position() const { return placement_->position(); }
  J::Zone zone() const { return placement_->zone(); }

 public slots:
  void accept() override;
  void onRBClicked(int id);
  void onGroupLostFocus();

 private:
  std::unique_ptr<JEditor::Placement> placement_;
};
