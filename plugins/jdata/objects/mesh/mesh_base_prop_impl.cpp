/*
 * Fills the vertex, wedge and triangle tables of a mesh or a skin. Each page's constructor sets up
 * sorting and then hands fillTable the count and iterator found by verticesOf, wedgesOf or
 * trianglesOf, which share elementsOf to tell the two classes apart. The triangle page also
 * remembers the selected row's shader for its button.
 */
#include "mesh/mesh_base_prop_impl.h"

#include <QtWidgets/QDialog>

#include "common/click_sort.h"
#include "common/table_fill.h"
#include "jejwidgets/dialog_parent.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/mesh.h"
#include "jserver/skin.h"
#include "log_category.h"
#include "mesh/mesh_rows.h"

namespace JEditor {

namespace {

// The elements of one kind that a mesh or a skin holds; `found` false for an object of another class.
template <class Iterator>
struct Elements {
  bool found = false;
  unsigned int count = 0;
  Iterator iterator;
};

// Picks the class by exact type number and calls read with the typed handle. The readers are
// generic lambdas, so one body serves both classes as long as Mesh and Skin offer the same count
// and iterator methods. Another class, or a cast that gives an invalid handle, returns the
// defaults: not found, count 0.
template <class Iterator, class Read>
Elements<Iterator> elementsOf(const J::Object& object, Read read) {
  Elements<Iterator> elements;
  if (object.type() == J::Mesh::classType()) {
    const J::Mesh mesh = J::Mesh::cast(object);
    if (mesh.valid()) elements = read(mesh);
  } else if (object.type() == J::Skin::classType()) {
    const J::Skin skin = J::Skin::cast(object);
    if (skin.valid()) elements = read(skin);
  }
  return elements;
}

Elements<J::VertexIterator> verticesOf(const J::Object& object) {
  return elementsOf<J::VertexIterator>(object, [](const auto& mesh) {
    return Elements<J::VertexIterator>{true, mesh.vertexCount(), mesh.vertices()};
  });
}

Elements<J::WedgeIterator> wedgesOf(const J::Object& object) {
  return elementsOf<J::WedgeIterator>(object, [](const auto& mesh) {
    return Elements<J::WedgeIterator>{true, mesh.wedgeCount(), mesh.wedges()};
  });
}

Elements<J::TriangleIterator> trianglesOf(const J::Object& object) {
  return elementsOf<J::TriangleIterator>(object, [](const auto& mesh) {
    return Elements<J::TriangleIterator>{true, mesh.triangleCount(), mesh.triangles()};
  });
}

// Shows the count and makes one row per element; an object that is neither mesh nor skin is logged (a
// destroyed one is passed over in silence) and leaves the page empty.
template <class Row, class Iterator>
void fillTable(QWidget& page, QTreeWidget& list, QLineEdit& countField, const J::Object& object,
               Elements<Iterator> elements, const char* form, const QString& label) {
  if (!elements.found) {
    // The page still opens in this case, with its count field and table untouched.
    if (object.valid()) JEJDATA_ERROR("%s given object that isn't Mesh or Skin", form);
    return;
  }
  // Set before the loop, so the field gives the object's full count even when the fill stops
  // early: 5000 vertices stopped after 1200 rows still show 5000.
  countField.setText(QString::number(elements.count));
  TableFill fill(page, list, object, label, elements.count);
  // The reference moves the iterator inside elements, which is this function's own copy, so the
  // caller's is not advanced.
  for (Iterator& at = elements.iterator; at.valid(); at.next()) {
    // Asked before each row, so a cancelled fill makes no further row.
    if (!fill.proceed()) return;
    fill.add(new Row(at));
  }
}

}  // namespace

void addMeshTablePages(JPropsDlg& dialog, const J::Object& object) {
  dialog.addTab(new MeshVertPPImpl(object, nullptr, "VertPPImpl", Qt::WindowFlags()), QStringLiteral("&Vertices"));
  dialog.addTab(new MeshWedgePPImpl(object, nullptr, "WedgePPImpl", Qt::WindowFlags()), QStringLiteral("&Wedges"));
  dialog.addTab(new MeshTriPPImpl(object, nullptr, "TriPPImpl", Qt::WindowFlags()), QStringLiteral("&Triangles"));
  // Comes after all three pages, because each fills its table in its constructor and the object
  // may go during any of them.
  closeIfGone(dialog, object);
}

MeshVertPPImpl::MeshVertPPImpl(const J::Object& object, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : MeshVertPP(parent, name, flags), object_(object) {
  sortOnHeaderClick(*listVertices_, {0});
  fillTable<VertItem>(*this, *listVertices_, *edtNumVertices_, object_, verticesOf(object_), "MeshVertPP",
                      QStringLiteral("Populating vertex data"));
}

MeshVertPPImpl::~MeshVertPPImpl() = default;

MeshWedgePPImpl::MeshWedgePPImpl(const J::Object& object, QWidget* parent, const char* name,
                                 Qt::WindowFlags flags)
    : MeshWedgePP(parent, name, flags), object_(object) {
  sortOnHeaderClick(*listWedges_, {0, WedgeItem::kVertexColumn});
  fillTable<WedgeItem>(*this, *listWedges_, *edtNumWedges_, object_, wedgesOf(object_), "MeshWedgePP",
                       QStringLiteral("Populating wedge data"));
}

MeshWedgePPImpl::~MeshWedgePPImpl() = default;

MeshTriPPImpl::MeshTriPPImpl(const J::Object& object, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : MeshTriPP(parent, name, flags), object_(object) {
  sortOnHeaderClick(*listTriangles_, {0, 1, 2});
  fillTable<TriItem>(*this, *listTriangles_, *edtNumTriangles_, object_, trianglesOf(object_), "MeshTriPP",
                     QStringLiteral("Populating triangle data"));
  // Connected after the fill, so rows being added do not reach the slot; the call at the end gives
  // the button its first state.
  connect(listTriangles_, &QTreeWidget::itemSelectionChanged, this, &MeshTriPPImpl::setWidgetStates);
  connect(btnShaderProps_, &QPushButton::clicked, this, &MeshTriPPImpl::onShaderProps);
  setWidgetStates();
}

MeshTriPPImpl::~MeshTriPPImpl() = default;

void MeshTriPPImpl::setWidgetStates() {
  const QList<QTreeWidgetItem*> selected = listTriangles_->selectedItems();
  if (selected.isEmpty()) {
    btnShaderProps_->setEnabled(false);
    return;
  }
  // With several rows selected only the first counts. The static cast relies on the rows being
  // TriItems, as fillTable makes them above, so a row of another type must not be put in this
  // list.
  shader_ = static_cast<const TriItem*>(selected.first())->shader();
  btnShaderProps_->setEnabled(shader_.valid());
}

void MeshTriPPImpl::onShaderProps() {
  // Tested again here, because setWidgetStates looked at the shader only when the selection
  // changed.
  if (!shader_.valid()) return;
  JData* tool = getJData();
  if (!tool) return;
  QWidget* dialog = dialogParent(this);
  const auto* enclosing = qobject_cast<QDialog*>(dialog);
  // Without an enclosing QDialog the cast is null and the shader's dialog opens non-modal.
  tool->showProperties(shader_, dialog, enclosing && enclosing->isModal());
}

}  // namespace JEditor
