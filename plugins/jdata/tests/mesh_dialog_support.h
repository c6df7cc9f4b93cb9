// What the tests of the mesh, skin and intersection-mesh dialogs share: a prompter whose progress dialogs can
// be cancelled or run a step of the test while a table fills, meshes made for the tables, and the texts of a
// table's rows.
#pragma once

#include <QtCore/QStringList>

#include <functional>
#include <vector>

#include "jemanager/scripted_prompter.h"
#include "jserver/database.h"
#include "jserver/imesh.h"
#include "jserver/mesh.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace JDataTest {

// In place while it lives. Each progress dialog reports its label; at its first value the step runs, and
// the dialog answers "cancelled" when the prompter is told to.
class ProgressPrompter : public JEditor::ScriptedPrompter {
 public:
  bool cancel = false;
  std::function<void()> atFirstValue;
  QStringList labels;
  QStringList names;

  std::unique_ptr<Progress> progress(const ProgressRequest& request) override;
};

// A mesh of that name with `rows` vertices along x (x = index), one wedge on each and a triangle on each three
// wedges in a row, all of the shader.
J::Mesh meshOfRows(const J::Database& database, const char* name, unsigned int rows, const J::Shader& shader);
// An intersection mesh with one triangle for each shader, triangle t at (t, 0, 0),
// (t + 4, 0, 0) and (t, 4, 4).
J::IntersectionMesh imeshOfShaders(const J::Database& database, const char* name,
                                   const std::vector<J::Shader>& shaders);

// Column `column` of the top-level rows in their order.
QStringList columnTexts(QTreeWidget& list, int column);
// Clicks the header of the column, as the user does.
void clickHeader(QTreeWidget& list, int column);

}  // namespace JDataTest
