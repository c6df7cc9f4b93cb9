/*
 * Turns one engine element into one table row. Each constructor reads what it needs from the
 * iterator, writes the column texts and keeps the numbers apart for sorting. operator< compares
 * the kept numbers, because as text row 10 would come before row 9. No row stores its iterator, so
 * the caller may advance it once the row is made.
 */
#include "mesh/mesh_rows.h"

#include "jserver/mesh.h"

namespace JEditor {

namespace {

QString decimal(unsigned int value) { return QString::number(value); }

}  // namespace

QString meshNumber(float value) { return QString::asprintf("%g", static_cast<double>(value)); }

QString shaderText(const J::Shader& shader) {
  // The handle is tested first, so that only a valid shader is asked for its name.
  if (!shader.valid()) return QStringLiteral("<null>");
  const QString name = QString::fromUtf8(static_cast<const char*>(shader.name()));
  return name.isEmpty() ? QStringLiteral("<unnamed>") : name;
}

VertItem::VertItem(const J::VertexIterator& vertex) : index_(vertex.index()) {
  const Maths::Vec3<float> position = vertex.vertex();
  setText(0, decimal(index_));
  setText(1, meshNumber(position.x));
  setText(2, meshNumber(position.y));
  setText(3, meshNumber(position.z));
}

// The cast is unchecked, so a table sorted this way must hold rows of this one class.
bool VertItem::operator<(const QTreeWidgetItem& other) const {
  return index_ < static_cast<const VertItem&>(other).index_;
}

WedgeItem::WedgeItem(const J::WedgeIterator& wedge) : index_(wedge.index()), vertex_(wedge.vertex()) {
  const Maths::Color4b color = wedge.color();
  const Maths::Vec3<float> normal = wedge.normal();
  const Maths::Vec2<float> texco = wedge.texco();
  setText(0, decimal(index_));
  setText(kVertexColumn, decimal(vertex_));
  setText(2, QStringLiteral("%1, %2, %3, %4").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha()));
  setText(3, QStringLiteral("%1, %2, %3").arg(meshNumber(normal.x), meshNumber(normal.y), meshNumber(normal.z)));
  setText(4, QStringLiteral("%1, %2").arg(meshNumber(texco.x), meshNumber(texco.y)));
}

bool WedgeItem::operator<(const QTreeWidgetItem& other) const {
  const auto& wedge = static_cast<const WedgeItem&>(other);
  // A row outside a tree has no sort column; taking 0 makes it compare by index.
  const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
  // Wedges on the same vertex fall through to the index: wedges 7 and 3, both on vertex 2, sort as
  // 3, 7.
  if (column == kVertexColumn && vertex_ != wedge.vertex_) return vertex_ < wedge.vertex_;
  return index_ < wedge.index_;
}

TriItem::TriItem(const J::TriangleIterator& triangle) : index_(triangle.index()), shader_(triangle.shader()) {
  setText(0, decimal(index_));
  setText(1, QStringLiteral("%1, %2, %3").arg(triangle.wedge(0)).arg(triangle.wedge(1)).arg(triangle.wedge(2)));
  setText(2, shaderText(shader_));
}

bool TriItem::operator<(const QTreeWidgetItem& other) const {
  return index_ < static_cast<const TriItem&>(other).index_;
}

}  // namespace JEditor
