// The rows of an intersection mesh's triangle tree: a triangle row (index, shader) with its three corner rows
// below it (corner number 1 to 3 and the corner's position). Triangle rows order by their index, whatever the
// column; corner rows keep their corner order.
#pragma once

#include <QtWidgets/QTreeWidget>

#include "jmaths/vec.h"
#include "jserver/shader.h"

namespace J {
class FullTriangleIterator;
}

namespace JEditor {

class TriSummaryItem : public QTreeWidgetItem {
 public:
  // The triangle row with its corner rows; it shows them once it is in a tree and expanded.
  explicit TriSummaryItem(const J::FullTriangleIterator& triangle);
  bool operator<(const QTreeWidgetItem& other) const override;
  unsigned int index() const { return index_; }
  const J::Shader& shader() const { return shader_; }

 private:
  unsigned int index_;
  J::Shader shader_;
};

class TriVertexItem : public QTreeWidgetItem {
 public:
  // Corner 0, 1 or 2, shown as 1, 2, 3 in the "Vertex" column.
  TriVertexItem(TriSummaryItem* triangle, unsigned int corner, const Maths::Vec3<float>& position);
  bool operator<(const QTreeWidgetItem& other) const override;

 private:
  unsigned int corner_;
};

}  // namespace JEditor
