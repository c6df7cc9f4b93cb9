/*
 * Builds meshes of known numbers, reads table columns back, clicks headers, and takes the place of
 * the progress dialogs while tables fill. Each progress request is recorded in the prompter and
 * answered with an object that refers back to it. The cancel flag and the step are therefore read
 * at the moment of the call, and the prompter must outlive the progress objects it hands out.
 */
#include "mesh_dialog_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

namespace JDataTest {

namespace {

class StepProgress : public JEditor::Prompter::Progress {
 public:
  explicit StepProgress(ProgressPrompter& prompter) : prompter_(prompter) {}
  void setValue(int) override {
    // The flag is set before the step runs, so a step that leads back here does not start again.
    // It belongs to this progress object: a second table's progress runs the step anew.
    if (stepped_ || !prompter_.atFirstValue) return;
    stepped_ = true;
    prompter_.atFirstValue();
  }
  bool wasCanceled() override { return prompter_.cancel; }

 private:
  ProgressPrompter& prompter_;
  bool stepped_ = false;
};

}  // namespace

std::unique_ptr<JEditor::Prompter::Progress> ProgressPrompter::progress(const ProgressRequest& request) {
  labels.append(request.label);
  names.append(request.name);
  return std::make_unique<StepProgress>(*this);
}

J::Mesh meshOfRows(const J::Database& database, const char* name, unsigned int rows, const J::Shader& shader) {
  J::Mesh mesh = J::Mesh::create(name, database);
  J::VertexIterator vertices = mesh.vertices();
  J::WedgeIterator wedges = mesh.wedges();
  std::vector<unsigned int> placed;
  for (unsigned int index = 0; index < rows; ++index) {
    const unsigned int vertex = vertices.add({static_cast<float>(index), 0.5f, -2.0f});
    placed.push_back(wedges.add(vertex, Maths::Color4b(10, 20, 30, 40), {0, 0, 1}, {0.25f, 0.75f}));
  }
  J::TriangleIterator triangles = mesh.triangles();
  // Only full groups of three make a triangle: 12 rows give 4, and 4 rows give 1 with the last
  // wedge left over. Adding to `first` instead of subtracting from the unsigned `rows` keeps 0 or
  // 1 rows from wrapping round.
  for (unsigned int first = 0; first + 2 < rows; first += 3) {
    triangles.add(placed[first], placed[first + 1], placed[first + 2], shader);
  }
  return mesh;
}

J::IntersectionMesh imeshOfShaders(const J::Database& database, const char* name,
                                   const std::vector<J::Shader>& shaders) {
  J::IntersectionMesh mesh = J::IntersectionMesh::create(name, database);
  J::FullTriangleIterator triangles = mesh.triangles();
  float row = 0;
  for (const J::Shader& shader : shaders) {
    triangles.add({row, 0, 0}, {row + 4, 0, 0}, {row, 4, 4}, shader);
    ++row;
  }
  return mesh;
}

QStringList columnTexts(QTreeWidget& list, int column) {
  QStringList texts;
  for (int index = 0; index < list.topLevelItemCount(); ++index) texts.append(list.topLevelItem(index)->text(column));
  return texts;
}

void clickHeader(QTreeWidget& list, int column) {
  QHeaderView* header = list.header();
  // The middle of the section, in the viewport's coordinates, keeps the click off the edges where
  // a drag would resize the column.
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace JDataTest
