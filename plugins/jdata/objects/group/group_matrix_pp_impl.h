// The "Matrix" page of the group dialog: the group's translation, rotation and scale as one matrix in the
// frame the transform-type page chose, each element to six significant digits. It edits nothing.
#pragma once

#include "group/group_frame.h"
#include "group/group_matrix_pp.h"

namespace JEditor {

class GroupMatrixPPImpl : public GroupMatrixPP {
  Q_OBJECT

 public:
  GroupMatrixPPImpl(const J::Object& group, bool readOnly, QWidget* parent, const char* name,
                    Qt::WindowFlags flags);
  ~GroupMatrixPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  virtual void onObjectChanged();
  virtual void onChangedTransformRelative(const J::Object& frame);

 private:
  GroupFrame frame_;
};

}  // namespace JEditor
