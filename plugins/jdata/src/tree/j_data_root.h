// The scene-data tool's top node of the tree, "J Data": the zones of the open databases, then the node
// "Reusable assets". It empties when the project's data is cleared, fills once a project has opened, and
// follows the objects the scene-data tool announces as made, destroyed or changed.
#pragma once

#include <QtCore/QObject>

#include "jserver/object.h"
#include "tree/folder_items.h"

namespace JEditor {

class JData;

class JDataRootItem : public QObject, public FolderItem {
  Q_OBJECT

 public:
  // Follows the tool's announcements.
  explicit JDataRootItem(JData& tool);
  ~JDataRootItem() override;

  // The root item the tree shows, or null.
  static JDataRootItem* current();

  void populate() override;
  // Fills the open rows again and refreshes their texts.
  void reload();

 private slots:
  void onCloseClearData();
  void onOpenCompleted();
  // A new object's rows appear where their parents are open; a going object's rows are removed at once.
  void onObjectLifetime(const J::Object& object, bool created);
  void onObjectChanged(const J::Object& object);
};

}  // namespace JEditor
