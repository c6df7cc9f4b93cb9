// The rows of the vertex, wedge and triangle tables of a mesh or skin, each made from the engine's iterator on
// its element. Rows order by their numbers, never by their texts: a vertex row by its index, a wedge row by
// its vertex index in the "Vertex" column and by its index elsewhere, a triangle row by its index.
#pragma once

#include <QtWidgets/QTreeWidget>

#include "jserver/shader.h"

namespace J {
class TriangleIterator;
class VertexIterator;
class WedgeIterator;
}  // namespace J

namespace JEditor {

// "%g" with six significant digits, as the tables print floats.
QString meshNumber(float value);

// Index; X, Y, Z of the position.
class VertItem : public QTreeWidgetItem {
 public:
  explicit VertItem(const J::VertexIterator& vertex);
  bool operator<(const QTreeWidgetItem& other) const override;
  unsigned int index() const { return index_; }

 private:
  unsigned int index_;
};

// Index; Vertex; Color "r, g, b, a"; Normal "x, y, z"; Texture Coord "u, v".
class WedgeItem : public QTreeWidgetItem {
 public:
  static constexpr int kVertexColumn = 1;

  explicit WedgeItem(const J::WedgeIterator& wedge);
  bool operator<(const QTreeWidgetItem& other) const override;
  unsigned int index() const { return index_; }

 private:
  unsigned int index_;
  unsigned int vertex_;
};

// Index; Wedges "w0, w1, w2"; Shader: its name, "<unnamed>" for an empty one, "<null>" for none.
class TriItem : public QTreeWidgetItem {
 public:
  explicit TriItem(const J::TriangleIterator& triangle);
  bool operator<(const QTreeWidgetItem& other) const override;
  unsigned int index() const { return index_; }
  const J::Shader& shader() const { return shader_; }

 private:
  unsigned int index_;
  J::Shader shader_;
};

// The text of a triangle's shader in the tables.
QString shaderText(const J::Shader& shader);

}  // namespace JEditor
