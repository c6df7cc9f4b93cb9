// The scene-data tool's top node of the tree, "J Data": the zones of the open databases, then the node
// "Reusable assets". It empties when the project's data is cleared, fills once a project has opened, and
// follows the objects the scene-data tool announces as made, destroyed or changed.
#pragma once

#include <QtCore/QObject>

#include "jemanager/builder.h"
#include "jserver/object.h"
#include "tree/folder_items.h"

namespace JEditor {

class JDataRootItem : public QObject, public FolderItem {
  Q_OBJECT

 public:
  JDataRootItem();
  ~JDataRootItem() override;

  void populate() override;

 private slots:
  void onCloseClearData();
  void onOpenCompleted();
  // A new object's rows appear where their parents are open; a going object's rows are removed at once.
  void onObjectLifetime(const J::Object& object, bool created);
  void onObjectChanged(const J::Object& object);
};

// Root-item builder "vesk/core/jdata".
class JDataRootBuilder : public RootBuilder {
 public:
  JDataRootBuilder();
  ~JDataRootBuilder() override;
  QString name() override;
  Utils::Ref<TreeItem> create() override;
};

}  // namespace JEditor
