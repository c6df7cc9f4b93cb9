// The tests of the scene-data tree and the tool's object operations: the editor with the core plug-in's tree
// and the tests' plug-in of stand-in builders beside the scene-data plug-in, the sample database opened in a
// project, and the tree's rows found by their texts.
#pragma once

#include <QtWidgets/QTreeWidget>

#include "jdata_test_support.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/zone.h"

namespace JEditor {
class TreeItem;
}

namespace JDataTest {

// The tree item the row shows.
JEditor::TreeItem& itemOf(QTreeWidgetItem* row);

class SceneTree : public Editor {
 protected:
  QString pluginsPath() const override;

  // The sample database opened in a project with that access; its database, or an invalid handle.
  J::Database openSample(const char* access = "read-modify-create");
  // Starts the run time stepping a fixed quarter second a frame, so that the tests count ticks, never time;
  // false when it does not start.
  static bool startFixedStepRunTime();
  QTreeWidget* view();
  // The row at the path of texts from the top ("J Data/hall/plinth"), each row on the way opened; null
  // when one is missing.
  QTreeWidgetItem* row(const QString& path);
  // The texts of the row's children, sorted as the tree shows them.
  static QStringList childTexts(QTreeWidgetItem* row);
  // The object of that kind and name in the open databases.
  static J::Group group(const char* name) { return J::Group::find(name); }
  static J::Instance instance(const char* name) { return J::Instance::find(name); }
  static J::Zone zone(const char* name) { return J::Zone::find(name); }
  // The transient groups right below the group: the marks' own.
  static int transientChildren(const J::Group& group);
  static QString nameOf(const J::Object& object) { return QString::fromUtf8(static_cast<const char*>(object.name())); }
};

}  // namespace JDataTest
