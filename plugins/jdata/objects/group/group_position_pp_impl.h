// The "Position" page of the group dialog: the group's position in the frame the transform-type page chose
// (the world at first), edited there. The root group's position is only shown, and so is a position in a
// frame that moves with the group (its own, or one below it).
#pragma once

#include "group/group_frame.h"
#include "group/group_position_pp.h"

namespace JEditor {

class GroupPositionPPImpl : public GroupPositionPP {
  Q_OBJECT

 public:
  GroupPositionPPImpl(const J::Object& group, bool readOnly, QWidget* parent, const char* name,
                      Qt::WindowFlags flags);
  ~GroupPositionPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  virtual void onObjectChanged();
  // The page shows the position in that frame from now on.
  virtual void onChangedTransformRelative(const J::Object& frame);

 protected slots:
  void onPosValueChanged(const Maths::Vec3f& position);

 private:
  GroupFrame frame_;
  bool editable_;
};

}  // namespace JEditor
