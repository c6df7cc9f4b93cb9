// The "Scale" page of the group dialog: the group's own scale, which has no frame. With "Uniform" checked an
// edit of one component sets all three to it. Not edited for the root group, nor for a group an exporter
// made unless reparenting is allowed.
#pragma once

#include "group/group_frame.h"
#include "group/group_scale_pp.h"

namespace JEditor {

class GroupScalePPImpl : public GroupScalePP {
  Q_OBJECT

 public:
  GroupScalePPImpl(const J::Object& group, bool readOnly, QWidget* parent, const char* name,
                   Qt::WindowFlags flags);
  ~GroupScalePPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  virtual void onObjectChanged();
  // The scale is the same in every frame: the page only reads it again.
  virtual void onChangedTransformRelative(const J::Object& frame);

 protected slots:
  void onScaleValueChanged(const Maths::Vec3f& scale);

 private:
  J::Group group_;
};

}  // namespace JEditor
