/*
 * Opens the sample in a project and finds rows of the editor's tree by the texts they show. row()
 * walks down from the invisible root and expands what it passes, and childTexts() then reads the
 * level below the row it returned. The tree widget is looked up by its object name on each call,
 * so no pointer to it is kept here.
 */
#include "scene_tree_support.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include "jejwidgets/j_file_item.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/tree_item.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/tree_node.h"

#include "jkit_testing/program_location.h"
#include "jserver/application.h"
#include "jserver/list.h"

namespace JDataTest {

// The row must be a TreeNode, since the result of the cast is dereferenced unchecked.
JEditor::TreeItem& itemOf(QTreeWidgetItem* row) { return *dynamic_cast<JEditor::TreeNode*>(row)->item(); }

QString SceneTree::pluginsPath() const {
  return QStringList{JEPLUGCORE_FOLDER, JEPLUGJDATA_FOLDER, JEPLUGJDATA_TEST_PLUGIN_FOLDER}.join(';');
}

J::Database SceneTree::openSample(const char* access) {
  openProject(writeProject("level.jep", {sampleDatabase()}, access));
  // The project holds one database, so any other number of items means the opening did not go as
  // expected and an invalid handle is returned.
  if (handler().itemCount() != 1) return J::Database();
  auto* item = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get());
  return item ? item->database() : J::Database();
}

QTreeWidget* SceneTree::view() {
  QMainWindow* window = JEditor::Manager::instance()->uiManager()->mainWindow()->widget();
  return window->findChild<QTreeWidget*>(QStringLiteral("TreeView"));
}

QTreeWidgetItem* SceneTree::row(const QString& path) {
  QTreeWidgetItem* at = view()->invisibleRootItem();
  for (const QString& text : path.split(QLatin1Char('/'))) {
    QTreeWidgetItem* found = nullptr;
    for (int index = 0; index < at->childCount() && !found; ++index) {
      if (at->child(index)->text(0) == text) found = at->child(index);
    }
    if (!found) return nullptr;
    // Expanded before the next step searches its children; the last row of the path is opened too,
    // so its own children can be read. Of rows with equal texts the first is taken.
    found->setExpanded(true);
    at = found;
  }
  return at;
}

QStringList SceneTree::childTexts(QTreeWidgetItem* row) {
  QStringList texts;
  // A null row gives an empty list, the same answer as a row without children.
  for (int index = 0; row && index < row->childCount(); ++index) texts.append(row->child(index)->text(0));
  return texts;
}

int SceneTree::transientChildren(const J::Group& group) {
  const J::List below = group.children(0);
  int count = 0;
  for (unsigned int index = 0; index < below.size(); ++index) count += below.at(index).isPersistent() ? 0 : 1;
  return count;
}

bool SceneTree::startFixedStepRunTime() {
  // The arguments are writable arrays because argv is an array of non-const char pointers. The
  // count of 3 leaves out the closing null.
  char program[] = "jeditor", step[] = "-jstep", seconds[] = "0.25";
  char* arguments[] = {program, step, seconds, nullptr};
  int count = 3;
  return J::Application::app().init(count, arguments) == 0;
}

}  // namespace JDataTest
