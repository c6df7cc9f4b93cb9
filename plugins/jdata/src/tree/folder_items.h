// The folders of the scene-data tree that stand for no engine object: the node "Reusable assets", which holds
// one folder per asset class (or the class builder's own warehouse), and the folder of one class, which
// lists that class's objects in the open databases.
#pragma once

#include <QtCore/QString>

#include <vector>

#include "jemanager/tree_item.h"
#include "jserver/database.h"

namespace JEditor {

class JObjectItemBuilder;

// A named folder: it opens, keeps its children over a close and fills them when it opens.
class FolderItem : public TreeItem {
 public:
  explicit FolderItem(const QString& text);
  ~FolderItem() override;

  QString text() override;
  QString typeText() override;
  QString columnText(int index) override;
  QString toolTip() override;
  QPixmap* pixmap() override;
  QColor textColour() override;
  bool allowOpen(bool opening) override;
  bool rebuildOnOpen() override;
  bool expandable() override;
  void setNode(QTreeWidgetItem* node) override;
  QTreeWidgetItem* node() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
  bool readOnly() override;

 private:
  QString text_;
  QTreeWidgetItem* node_ = nullptr;
};

// The databases of the project's scene-data files that are open, in the file handler's order.
std::vector<J::Database> openDatabases();

class AssetsItem : public FolderItem {
 public:
  AssetsItem();
  // Once: for every asset builder in registry order, its warehouse or a folder of its class.
  void populate() override;
};

class ClassFolderItem : public FolderItem {
 public:
  explicit ClassFolderItem(JObjectItemBuilder& builder);
  // The class's objects that are not internal.
  void populate() override;

 private:
  JObjectItemBuilder& builder_;
};

}  // namespace JEditor
