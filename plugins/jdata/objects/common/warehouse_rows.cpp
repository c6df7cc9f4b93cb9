/*
 * Matches rows to concepts by counting: each concept starts with the number of times it is listed,
 * each row kept takes one off, and what remains is the number of rows to make. Kept rows are not
 * moved, so the final order need not be that of the list.
 */
#include "common/warehouse_rows.h"

#include <QtWidgets/QTreeWidgetItem>

#include <unordered_map>

#include "jejwidgets/j_object_item.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jeplugcore/tree_node.h"

namespace JEditor {

namespace {

struct ConceptHash {
  std::size_t operator()(const J::Concept& concept) const { return concept.hash(); }
};

// How often each concept is still wanted; a concept listed twice keeps two rows.
using Wanted = std::unordered_map<J::Concept, unsigned int, ConceptHash>;

// A row whose item is no JObjectItem, or whose concept is already used up, counts as unwanted.
bool takeWanted(Wanted& wanted, TreeNode& row) {
  auto* item = dynamic_cast<JObjectItem*>(row.item().get());
  if (!item) return false;
  const auto found = wanted.find(item->concept());
  if (found == wanted.end() || found->second == 0) return false;
  --found->second;
  return true;
}

}  // namespace

void syncWarehouseRows(TreeNode& node, JObjectItemBuilder& builder, const std::vector<J::Concept>& concepts) {
  Wanted wanted;
  for (const J::Concept& concept : concepts) ++wanted[concept];
  std::vector<TreeNode*> rows;
  // Collected before the deletions, since a deleted row could no longer lead to its next sibling.
  for (TreeNode* child = node.firstChild(); child; child = child->nextSibling()) rows.push_back(child);
  for (TreeNode* row : rows) {
    if (!takeWanted(wanted, *row)) delete row->listViewItem();
  }
  for (const J::Concept& concept : concepts) {
    // The lookup cannot fail, as each listed concept was entered above and none is erased. For the
    // list A, A, B with one row for A, the first A makes a row, the second finds 0 left and is
    // skipped, and B makes one.
    auto left = wanted.find(concept);
    if (left->second == 0) continue;
    --left->second;
    if (const Utils::Ref<TreeItem> item = builder.createItem(concept)) node.addChild(item);
  }
}

}  // namespace JEditor
