// What the new-object and placement dialogs share: each is modal, bound to its help page through its Help
// button and F1, and shows the new-object icon. The placement dialogs also share their location box over
// either form.
#pragma once

#include <QtWidgets/QDialog>

#include <memory>

#include "jewidgets/dlg_helpers.h"
#include "placement.h"

class QPushButton;

namespace JEditor {

void setUpPreRequisitesDialog(QDialog& dialog, QPushButton* helpButton, const char* helpPage);

// A placement dialog over its designer form, which holds the location box and the Help button.
template <class Form>
class PlacementDialog : public QDialog, public Form {
 public:
  PlacementDialog(QWidget* parent, const char* name, Qt::WindowFlags flags, const char* helpPage)
      : QDialog(parent, flags) {
    this->setupUi(this);
    if (name) setObjectName(QString::fromUtf8(name));
    setUpPreRequisitesDialog(*this, this->btnHelp_, helpPage);
    placement_ = std::make_unique<Placement>(this, this->rbPickPoint_, this->rbHalfPickPoint_,
                                             this->rbDistFromCamera_, this->fedtDistFromCamera_);
  }
  ~PlacementDialog() override { DlgHelpers::removeHelp(this); }

  void setPick(const J::RayInfo& pick) { placement_->setPick(pick); }
  void setCameraGroup(const J::Group& cameraGroup) { placement_->setCameraGroup(cameraGroup); }
  Maths::Vec3<float> position() const { return placement_->position(); }
  J::Zone zone() const { return placement_->zone(); }

 protected:
  Placement& placement() { return *placement_; }

 private:
  std::unique_ptr<Placement> placement_;
};

}  // namespace JEditor
