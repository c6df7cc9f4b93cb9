/*
 * Reconciles the rows directly below a tree node with a wanted list by difference: rows that still
 * match stay untouched, surplus rows are deleted and missing ones are added. Object rows are
 * matched by counting concepts, child-builder rows by pairing them through `sameItem`. Both passes
 * skip rows whose item is not of their kind, so they can run one after the other on the same node.
 */
#include "tree/child_rows.h"

#include <QtWidgets/QTreeWidgetItem>

#include <unordered_map>

#include "jejwidgets/j_child_item_builder.h"
#include "jejwidgets/j_object_item.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jeplugcore/tree_node.h"
#include "jewidgets/markup.h"

namespace JEditor {

namespace {

// Takes a snapshot of the direct children, so that a caller can delete rows while looping; asking
// a deleted row for its next sibling would read freed memory.
std::vector<TreeNode*> childrenOf(TreeNode& node) {
  std::vector<TreeNode*> rows;
  for (TreeNode* child = node.firstChild(); child; child = child->nextSibling()) rows.push_back(child);
  return rows;
}

struct ConceptHash {
  std::size_t operator()(const J::Concept& concept) const { return concept.hash(); }
};
// How many rows of each concept: a concept listed twice (a transition's geometry at two levels) has two.
using ConceptCounts = std::unordered_map<J::Concept, unsigned int, ConceptHash>;

JObjectItemBuilder* builderOfConcept(const J::Concept& concept) {
  const QString className = objConToClassCon(QString::fromUtf8(static_cast<const char*>(concept.name())));
  JObjectItemBuilder* builder = JObjectItemBuilder::find(className);
  return builder ? builder : JObjectItemBuilder::find(QStringLiteral("Unknown"));
}

JChildItem* childItemOf(TreeNode* row) { return dynamic_cast<JChildItem*>(row->item().get()); }

// Deleting a QTreeWidgetItem also detaches it from its parent and deletes the items below it.
void removeRow(TreeNode* row) { delete row->listViewItem(); }

}  // namespace

TreeNode* treeNodeOf(TreeItem& item) { return dynamic_cast<TreeNode*>(item.node()); }

std::vector<J::Concept> shownConcepts(const Utils::Vector<J::Concept>& concepts) {
  const Utils::Ref<JData> tool = JData::find();
  std::vector<J::Concept> shown;
  for (unsigned int index = 0; index < concepts.count(); ++index) {
    const J::Object object = concepts[index].object();
    // Without the tool nothing counts as internal, and every valid object is kept.
    if (object.valid() && !(tool && tool->isInternal(object))) shown.push_back(concepts[index]);
  }
  return shown;
}

void showConcepts(TreeNode& node, const std::vector<J::Concept>& concepts) {
  ConceptCounts wanted;
  for (const J::Concept& concept : concepts) ++wanted[concept];
  ConceptCounts present;
  for (TreeNode* row : childrenOf(node)) {
    auto* item = dynamic_cast<JObjectItem*>(row->item().get());
    if (!item) continue;
    const J::Concept concept = item->concept();
    const auto listed = wanted.find(concept);
    // A count starts at zero and rises with each row kept. With a concept wanted twice and three
    // rows present, the first two bring it to 2 and the third is removed.
    unsigned int& shown = present[concept];
    if (listed == wanted.end() || shown == listed->second) {
      removeRow(row);
      continue;
    }
    ++shown;
  }
  for (const J::Concept& concept : concepts) {
    unsigned int& shown = present[concept];
    // Continues from the rows kept above: with two wanted and one kept, the first listing adds a
    // row and the second is skipped.
    if (shown == wanted[concept]) continue;
    ++shown;
    JObjectItemBuilder* builder = builderOfConcept(concept);
    const Utils::Ref<TreeItem> item = builder ? builder->createItem(concept) : Utils::Ref<TreeItem>();
    if (item) node.addChild(item);
  }
}

void showChildItems(TreeNode& node, const std::vector<Utils::Ref<TreeItem>>& items) {
  std::vector<bool> matched(items.size(), false);
  for (TreeNode* row : childrenOf(node)) {
    JChildItem* shown = childItemOf(row);
    if (!shown) continue;
    bool same = false;
    // A new item pairs with one row at most, so of two equal rows facing one equal item the first
    // claims it and the second is removed.
    for (size_t index = 0; index < items.size() && !same; ++index) {
      auto* fresh = dynamic_cast<JChildItem*>(items[index].get());
      if (!matched[index] && fresh && shown->sameItem(fresh)) matched[index] = same = true;
    }
    if (!same) removeRow(row);
  }
  for (size_t index = 0; index < items.size(); ++index) {
    if (!matched[index]) node.addChild(items[index]);
  }
}

TreeNode* rowOfConcept(TreeNode& node, const J::Concept& concept) {
  for (TreeNode* row : childrenOf(node)) {
    auto* item = dynamic_cast<JObjectItem*>(row->item().get());
    if (item && item->concept() == concept) return row;
  }
  return nullptr;
}

}  // namespace JEditor
