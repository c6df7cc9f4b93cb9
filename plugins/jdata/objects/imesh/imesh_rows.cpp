/*
 * Builds the two levels of the triangle tree. A triangle row reads its index, shader and corner
 * positions from the iterator once and creates its own corner rows; after that it no longer needs
 * the iterator.
 */
#include "imesh/imesh_rows.h"

#include "jserver/imesh.h"
#include "mesh/mesh_rows.h"

namespace JEditor {

TriSummaryItem::TriSummaryItem(const J::FullTriangleIterator& triangle)
    : index_(triangle.index()), shader_(triangle.shader()) {
  setText(0, QString::number(index_));
  setText(1, shaderText(shader_));
  Maths::Vec3<float> corners[3];
  triangle.getCoordinates(corners[0], corners[1], corners[2]);
  // The parent passed to the item constructor takes ownership of the corner row, so no pointer is
  // kept.
  for (unsigned int corner = 0; corner < 3; ++corner) new TriVertexItem(this, corner, corners[corner]);
}

bool TriSummaryItem::operator<(const QTreeWidgetItem& other) const {
  const auto* triangle = dynamic_cast<const TriSummaryItem*>(&other);
  // Compares numbers because the base class would compare the texts, putting "10" before "9".
  return triangle ? index_ < triangle->index_ : QTreeWidgetItem::operator<(other);
}

TriVertexItem::TriVertexItem(TriSummaryItem* triangle, unsigned int corner, const Maths::Vec3<float>& position)
    : QTreeWidgetItem(triangle), corner_(corner) {
  setText(2, QString::number(corner + 1));
  setText(3, meshNumber(position.x));
  setText(4, meshNumber(position.y));
  setText(5, meshNumber(position.z));
}

bool TriVertexItem::operator<(const QTreeWidgetItem& other) const {
  const auto* vertex = dynamic_cast<const TriVertexItem*>(&other);
  return vertex ? corner_ < vertex->corner_ : QTreeWidgetItem::operator<(other);
}

}  // namespace JEditor
