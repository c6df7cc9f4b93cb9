/*
 * Provides tree folders that answer with fixed values and fill themselves in populate(). The
 * assets folder creates its children once and then leaves them alone, while a class folder reads
 * the open databases again on each call and lets showConcepts() apply the difference. Both find
 * their place in the tree through the node given to setNode(), and do nothing until there is one.
 */
#include "tree/folder_items.h"

#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/j_file_item.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jemanager/ref_holder.h"
#include "jemanager/service_keys.h"
#include "jeplugcore/tree_node.h"
#include "jserver/concept.h"
#include "jserver/object_iterator.h"
#include "tree/builders_of.h"
#include "tree/child_rows.h"

namespace JEditor {

FolderItem::FolderItem(const QString& text) : text_(text) {}
FolderItem::~FolderItem() = default;

QString FolderItem::text() { return text_; }
QString FolderItem::typeText() { return QString(); }
QString FolderItem::columnText(int) { return QString(); }
QString FolderItem::toolTip() { return QString(); }
QPixmap* FolderItem::pixmap() { return nullptr; }
QColor FolderItem::textColour() { return QColor(Qt::black); }
bool FolderItem::allowOpen(bool) { return true; }
bool FolderItem::rebuildOnOpen() { return false; }
bool FolderItem::expandable() { return true; }
void FolderItem::setNode(QTreeWidgetItem* node) { node_ = node; }
QTreeWidgetItem* FolderItem::node() { return node_; }
void FolderItem::returnPressed() {}
Utils::Ref<RefHolder> FolderItem::contextMenu(QMenu*) { return {}; }
bool FolderItem::readOnly() { return false; }

// Without a file handler the count is zero and the list comes back empty.
std::vector<J::Database> openDatabases() {
  std::vector<J::Database> databases;
  JFileHandler* handler = JFileHandler::find();
  const unsigned int count = handler ? handler->itemCount() : 0;
  for (unsigned int index = 0; index < count; ++index) {
    auto* item = dynamic_cast<JFileItem*>(handler->item(index).get());
    const J::Database database = item ? item->database() : J::Database();
    if (database.valid()) databases.push_back(database);
  }
  return databases;
}

AssetsItem::AssetsItem() : FolderItem(QStringLiteral("Reusable assets")) {}

void AssetsItem::populate() {
  TreeNode* node = treeNodeOf(*this);
  // An existing child means the folder has been filled, so its rows stay as they are. If no
  // builder yielded a folder, the next call tries again.
  if (!node || node->firstChild()) return;
  for (JObjectItemBuilder* builder : buildersOf<JObjectItemBuilder>(TypeKey::kObjectItem)) {
    if (!builder->isAsset()) continue;
    auto* custom = dynamic_cast<JOIBCustomWarehouse*>(builder);
    const Utils::Ref<TreeItem> folder =
        custom ? custom->createWarehouse() : Utils::Ref<TreeItem>(new ClassFolderItem(*builder));
    if (folder) node->addChild(folder);
  }
}

// Only a reference to the builder is kept, so the builder must outlive the folder.
ClassFolderItem::ClassFolderItem(JObjectItemBuilder& builder)
    : FolderItem(builder.pluralLabel()), builder_(builder) {}

void ClassFolderItem::populate() {
  TreeNode* node = treeNodeOf(*this);
  if (!node) return;
  Utils::Vector<J::Concept> concepts;
  // The concepts of all databases go into one list before the rows are touched: showConcepts()
  // removes what is not listed, so a call per database would drop the rows of the one before.
  for (const J::Database& database : openDatabases()) {
    for (J::ObjectIterator at = J::ObjectIterator::create(builder_.classType(), database); at.valid(); at.next()) {
      concepts.add(J::Concept(at.current()));
    }
  }
  showConcepts(*node, shownConcepts(concepts));
}

}  // namespace JEditor
