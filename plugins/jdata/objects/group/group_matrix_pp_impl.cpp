/*
 * Fills a grid of labels with the group's matrix relative to the frame held in frame_. A change of
 * the object re-reads the matrix; a change of frame must first be stored in frame_, or the old
 * frame's matrix would be shown again.
 */
#include "group/group_matrix_pp_impl.h"

#include <QtWidgets/QLabel>

#include "jejwidgets/busy_mark.h"
#include "jewidgets/maths_helpers.h"

namespace JEditor {

GroupMatrixPPImpl::GroupMatrixPPImpl(const J::Object& group, bool, QWidget* parent, const char* name,
                                     Qt::WindowFlags flags)
    : GroupMatrixPP(parent, name, flags), frame_(group) {
  onObjectChanged();
}

GroupMatrixPPImpl::~GroupMatrixPPImpl() = default;

void GroupMatrixPPImpl::onObjectChanged() {
  Maths::Matrix4f matrix;
  {
    BusyMark busy;
    matrix = MathsHelpers::matrix(frame_.group(), frame_.relativeTo());
  }
  QLabel* const cells[4][4] = {{lbl_m00_, lbl_m01_, lbl_m02_, lbl_m03_},
                               {lbl_m10_, lbl_m11_, lbl_m12_, lbl_m13_},
                               {lbl_m20_, lbl_m21_, lbl_m22_, lbl_m23_},
                               {lbl_m30_, lbl_m31_, lbl_m32_, lbl_m33_}};
  for (unsigned int row = 0; row < 4; ++row) {
    for (unsigned int column = 0; column < 4; ++column) {
      // Six significant digits hide the float's rounding noise: 0.1f reads 0.1, and 1234.5678
      // reads 1234.57.
      cells[row][column]->setText(QString::number(matrix[row][column], 'g', 6));
    }
  }
}

void GroupMatrixPPImpl::onChangedTransformRelative(const J::Object& frame) {
  frame_.follow(frame);
  onObjectChanged();
}

}  // namespace JEditor
