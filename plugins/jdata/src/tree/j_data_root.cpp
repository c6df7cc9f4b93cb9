/*
 * Keeps the top node in step with the project by turning signals into tree changes: a data clear
 * empties it, a finished open or a new object reloads it, a going object loses its rows, and a
 * changed one refreshes the texts. populate() reconciles the zones and ensures there is an assets
 * folder; reload() builds on it and then updates the tree. The handlers do nothing while the item
 * has no tree node.
 */
#include "tree/j_data_root.h"

#include <QtWidgets/QTreeWidgetItem>

#include <vector>

#include "jejwidgets/j_object_item.h"
#include "jejwidgets/jdata.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jeplugcore/tree.h"
#include "jeplugcore/tree_node.h"
#include "jeplugcore/tree_op.h"
#include "jserver/concept.h"
#include "jserver/object_iterator.h"
#include "tree/child_rows.h"

namespace JEditor {

namespace {

// Collects the rows of one concept anywhere below the node.
class RowsOfConcept : public TreeOp {
 public:
  explicit RowsOfConcept(const J::Concept& concept) : concept_(concept) {}
  // Children come first, so a row nested below another of the same concept is deleted before its
  // ancestor, whose deletion would otherwise take it along and leave a dangling pointer in `rows`.
  int order() override { return kAfterChildren; }
  bool visit(TreeNode* node) override {
    auto* item = dynamic_cast<JObjectItem*>(node->item().get());
    if (item && item->concept() == concept_) rows.push_back(node);
    return false;
  }

  std::vector<TreeNode*> rows;

 private:
  J::Concept concept_;
};

JDataRootItem* theRoot = nullptr;

}  // namespace

JDataRootItem* JDataRootItem::current() { return theRoot; }

JDataRootItem::JDataRootItem(JData& tool) : FolderItem(QStringLiteral("J Data")) {
  theRoot = this;
  Manager* manager = Manager::instance();
  if (const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>()) {
    connect(files.get(), &FileManager::closeClearData, this, &JDataRootItem::onCloseClearData);
    connect(files.get(), &FileManager::openCompleted, this, &JDataRootItem::onOpenCompleted);
  }
  connect(&tool, &JData::objectLifetime, this, &JDataRootItem::onObjectLifetime);
  connect(&tool, &JData::objectChanged, this, &JDataRootItem::onObjectChanged);
}

JDataRootItem::~JDataRootItem() {
  // A root constructed later may have taken the pointer over, and then it must stay.
  if (theRoot == this) theRoot = nullptr;
}

void JDataRootItem::populate() {
  TreeNode* node = treeNodeOf(*this);
  if (!node) return;
  Utils::Vector<J::Concept> zones;
  for (const J::Database& database : openDatabases()) {
    for (J::ObjectIterator at = database.zones(); at.valid(); at.next()) zones.add(J::Concept(at.current()));
  }
  showConcepts(*node, shownConcepts(zones));
  // showConcepts() leaves the assets folder alone, as it is no object item, so a folder from an
  // earlier call is found here and kept with its children.
  for (TreeNode* row = node->firstChild(); row; row = row->nextSibling()) {
    if (dynamic_cast<AssetsItem*>(row->item().get())) return;
  }
  node->addChild(Utils::Ref<TreeItem>(new AssetsItem));
}

void JDataRootItem::onCloseClearData() {
  TreeNode* node = treeNodeOf(*this);
  while (TreeNode* row = node ? node->firstChild() : nullptr) delete row->listViewItem();
}

void JDataRootItem::reload() {
  TreeNode* node = treeNodeOf(*this);
  if (!node) return;
  populate();
  node->update(Tree::kReloadChildren | Tree::kRefreshTexts);
}

void JDataRootItem::onOpenCompleted() { reload(); }

void JDataRootItem::onObjectLifetime(const J::Object& object, bool created) {
  TreeNode* node = treeNodeOf(*this);
  if (!node) return;
  // An object going away may still be valid, and a reload could then list it again; that case is
  // handled below by deleting its rows directly.
  if (created || !object.valid()) {
    reload();
    return;
  }
  RowsOfConcept going{J::Concept(object)};
  node->apply(going);
  for (TreeNode* row : going.rows) delete row->listViewItem();
}

void JDataRootItem::onObjectChanged(const J::Object&) {
  if (TreeNode* node = treeNodeOf(*this)) node->update(Tree::kRefreshTexts);
}

}  // namespace JEditor
