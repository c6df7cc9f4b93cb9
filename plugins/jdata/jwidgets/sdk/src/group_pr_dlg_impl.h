// The dialog of a new group made at a picked point: where it goes, its database file and its name. OK closes
// it only for a valid group name. The caller sets the pick and the camera group, then prepares it.
#pragma once

#include <QtWidgets/QDialog>

#include <memory>

#include "placement.h"
#include "ui_group_pr_dlg.h"

class GroupPRDlgImpl : public QDialog, public Ui::GroupPRDlg {
  Q_OBJECT

 public:
  explicit GroupPRDlgImpl(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~GroupPRDlgImpl() override;

  void setPick(const J::RayInfo& pick) { placement_->setPick(pick); }
  void setCameraGroup(const J::Group& cameraGroup) { placement_->setCameraGroup(cameraGroup); }
  void prepare();
  Maths::Vec3<float> position() const { return placement_->position(); }
  J::Zone zone() const { return placement_->zone(); }

 public slots:
  void accept() override;
  void onRBClicked(int id);

 private:
  std::unique_ptr<JEditor::Placement> placement_;
};
