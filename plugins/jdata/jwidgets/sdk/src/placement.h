// The location box of the placement dialogs: three rules for where a new group goes (the pick point, halfway
// to it from the camera, a distance ahead of the camera) and the distance edit, which only the third rule
// uses. It turns the rule chosen into the group's position and zone.
#pragma once

#include "jmaths/vec.h"
#include "jserver/camera_layer.h"
#include "jserver/group.h"
#include "jserver/zone.h"

class DatabasePR;
class FocusLineEdit;
class QButtonGroup;
class QRadioButton;
class QWidget;

namespace JEditor {

class Placement {
 public:
  enum Rule { AtPickPoint = 0, HalfwayToPickPoint = 1, DistanceFromCamera = 2 };

  // The three radio buttons join a button group of the dialog's, with the rules as their ids.
  Placement(QWidget* dialog, QRadioButton* pickPoint, QRadioButton* halfway, QRadioButton* distance,
            FocusLineEdit* distanceEdit);

  void setPick(const J::RayInfo& pick) { pick_ = pick; }
  void setCameraGroup(const J::Group& cameraGroup) { cameraGroup_ = cameraGroup; }
  QButtonGroup* buttons() const { return buttons_; }
  // Offers only engine database files when the camera's zone lies in a writable one; enables and checks the
  // rules the pick allows; puts the default creation distance in the edit.
  void prepare(DatabasePR& database);
  // Relative to the root group of the camera's zone.
  Maths::Vec3<float> position() const;
  J::Zone zone() const;
  // The distance edit is enabled with the distance rule only.
  void ruleClicked();

 private:
  bool pickUsable() const { return pick_.hit && pick_.instance.valid(); }
  // The edit's number; 0 for text that is no finite number.
  float distance() const;

  QButtonGroup* buttons_;
  QRadioButton* pickPoint_;
  QRadioButton* halfway_;
  QRadioButton* distance_;
  FocusLineEdit* distanceEdit_;
  J::RayInfo pick_;
  J::Group cameraGroup_;
};

}  // namespace JEditor
