/*
 * Fills the triangle tree once in the constructor and then follows its selection. A selection
 * change stores the chosen row's shader in shader_, and the button later opens whatever is stored
 * there. The button's enabled state and shader_ are therefore updated together in setWidgetStates.
 */
#include "imesh/imesh_tri_pp_impl.h"

#include <QtWidgets/QDialog>

#include "common/click_sort.h"
#include "common/table_fill.h"
#include "imesh/imesh_rows.h"
#include "jejwidgets/dialog_parent.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"

namespace JEditor {

IMeshTriPPImpl::IMeshTriPPImpl(const J::IntersectionMesh& mesh, QWidget* parent, const char* name,
                               Qt::WindowFlags flags)
    : IMeshTriPP(parent, name, flags), mesh_(mesh) {
  sortOnHeaderClick(*listTriangles_, {0});
  fill();
  connect(listTriangles_, &QTreeWidget::itemSelectionChanged, this, &IMeshTriPPImpl::setWidgetStates);
  connect(btnShaderProps_, &QPushButton::clicked, this, &IMeshTriPPImpl::onShaderProps);
  // Nothing has been selected yet, so this first call disables the button.
  setWidgetStates();
}

IMeshTriPPImpl::~IMeshTriPPImpl() = default;

void IMeshTriPPImpl::fill() {
  const unsigned int count = mesh_.triangleCount();
  edtNumTriangles_->setText(QString::number(count));
  {
    TableFill fill(*this, *listTriangles_, mesh_, QStringLiteral("Populating triangle data"), count);
    for (J::FullTriangleIterator at = mesh_.triangles(); at.valid(); at.next()) {
      // Leaving here also skips expandAll, so after a cancelled fill the rows are not expanded by
      // this method.
      if (!fill.proceed()) return;
      fill.add(new TriSummaryItem(at));
    }
  }
  listTriangles_->expandAll();
}

void IMeshTriPPImpl::setWidgetStates() {
  const QList<QTreeWidgetItem*> selected = listTriangles_->selectedItems();
  // The cast yields null for a corner row, which is then treated like an empty selection.
  const auto* triangle = selected.isEmpty() ? nullptr : dynamic_cast<const TriSummaryItem*>(selected.first());
  if (!triangle) {
    btnShaderProps_->setEnabled(false);
    return;
  }
  shader_ = triangle->shader();
  btnShaderProps_->setEnabled(shader_.valid());
}

void IMeshTriPPImpl::onShaderProps() {
  if (!shader_.valid()) return;
  JData* tool = getJData();
  if (!tool) return;
  QWidget* dialog = dialogParent(this);
  // Without an enclosing QDialog the pointer is null and the shader's dialog is asked for as
  // non-modal.
  const auto* enclosing = qobject_cast<QDialog*>(dialog);
  tool->showProperties(shader_, dialog, enclosing && enclosing->isModal());
}

}  // namespace JEditor
