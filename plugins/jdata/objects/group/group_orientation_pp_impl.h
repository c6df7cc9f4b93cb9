// The "Orientation" page of the group dialog: the group's orientation in the frame the transform-type page
// chose, edited as Euler angles in degrees (turned about y, then x, then z) and shown as a quaternion too.
// The root group's orientation is only shown, and so is one in a frame that moves with the group.
#pragma once

#include "group/group_frame.h"
#include "group/group_orientation_pp.h"
#include "jmaths/quat4f.h"

namespace JEditor {

class GroupOrientationPPImpl : public GroupOrientationPP {
  Q_OBJECT

 public:
  GroupOrientationPPImpl(const J::Object& group, bool readOnly, QWidget* parent, const char* name,
                         Qt::WindowFlags flags);
  ~GroupOrientationPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  virtual void onObjectChanged();
  virtual void onChangedTransformRelative(const J::Object& frame);

 protected slots:
  void onEulerValueChanged(const Maths::Vec3f& degrees);

 private:
  Maths::Quat4f orientation() const;

  GroupFrame frame_;
  bool editable_;
};

}  // namespace JEditor
