/*
 * Works out which transforms and geometries belong under a tree row, and updates the row's
 * children to match. The query functions walk the cluster's transforms and return indices or
 * geometries; the two show functions take such a list, remove the rows that are not in it and add
 * those that are missing. Rows that stay are not rebuilt.
 */
#include "cluster/transform_rows.h"

#include <QtWidgets/QTreeWidgetItem>

#include <unordered_set>

#include "cluster/cluster_transform_item.h"
#include "jejwidgets/j_object_item.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jeplugcore/tree_node.h"
#include "jserver/list.h"
#include "tree/child_rows.h"

namespace JEditor {

namespace {

// The rows are collected before any is removed, because removal deletes items and the walk along
// nextSibling() must not pass through a deleted one.
std::vector<TreeNode*> rowsBelow(TreeNode& node) {
  std::vector<TreeNode*> rows;
  for (TreeNode* child = node.firstChild(); child; child = child->nextSibling()) rows.push_back(child);
  return rows;
}

void removeRow(TreeNode* row) { delete row->listViewItem(); }

struct ObjectHash {
  std::size_t operator()(const J::Object& object) const { return object.hash(); }
};

// The result can still be null when no "Unknown" builder is found, so the caller has to check it.
JObjectItemBuilder* builderOf(const J::Geom& geom) {
  JObjectItemBuilder* builder = findObjectItemBuilder(geom);
  return builder ? builder : JObjectItemBuilder::find(QStringLiteral("Unknown"));
}

}  // namespace

std::vector<unsigned int> rootTransforms(const J::Cluster& cluster) {
  std::vector<unsigned int> roots;
  unsigned int index = 0;
  unsigned int parent = 0;
  // The index is the position in the iteration, so it must advance with every step, also for
  // transforms that are not roots.
  for (J::TransformIterator at = cluster.transforms(); at.valid(); at.next(), ++index) {
    if (!at.getParent(parent)) roots.push_back(index);
  }
  return roots;
}

std::vector<unsigned int> childTransforms(const J::Cluster& cluster, unsigned int parent) {
  std::vector<unsigned int> children;
  unsigned int index = 0;
  unsigned int above = 0;
  for (J::TransformIterator at = cluster.transforms(); at.valid(); at.next(), ++index) {
    // The parent is compared only after getParent() succeeds. Without that test, a root at index 0
    // would be compared with the initial 0 and be listed as its own child.
    if (at.getParent(above) && above == parent) children.push_back(index);
  }
  return children;
}

std::vector<J::Geom> attachedGeoms(const J::Cluster& cluster, unsigned int index) {
  std::vector<J::Geom> geoms;
  J::TransformIterator at = cluster.transforms();
  if (!at.index(index)) return geoms;
  const J::List attached = at.geoms();
  for (unsigned int entry = 0; entry < attached.size(); ++entry) {
    const J::Geom geom = J::Geom::cast(attached.at(entry));
    if (geom.valid() && geom.isPersistent()) geoms.push_back(geom);
  }
  return geoms;
}

void showTransformRows(TreeItem& item, const J::Cluster& cluster, const std::vector<unsigned int>& indices) {
  TreeNode* node = treeNodeOf(item);
  if (!node) return;
  // Starts as all wanted indices and loses each one that has a row. With 1, 2 and 4 wanted and
  // rows for 2 and 3, row 2 stays, row 3 goes, and 1 and 4 are added.
  std::unordered_set<unsigned int> missing(indices.begin(), indices.end());
  for (TreeNode* row : rowsBelow(*node)) {
    auto* transform = dynamic_cast<ClusterTransformItem*>(row->item().get());
    // Erasing gives 0 for an index that is not wanted, and also for one already struck out, so a
    // second row for the same transform is removed too.
    if (transform && missing.erase(transform->index()) == 0) removeRow(row);
  }
  // Walks the vector, not the set, because the set has no order. The indices should be distinct,
  // since a missing one is added each time it occurs.
  for (unsigned int index : indices) {
    if (missing.count(index)) node->addChild(Utils::Ref<TreeItem>(new ClusterTransformItem(cluster, index)));
  }
}

void showGeomRows(TreeItem& item, const std::vector<J::Geom>& geoms) {
  TreeNode* node = treeNodeOf(item);
  if (!node) return;
  // Holds plain objects because the rows give their contents as J::Object, whatever the class of
  // the geometry.
  std::unordered_set<J::Object, ObjectHash> missing(geoms.begin(), geoms.end());
  for (TreeNode* row : rowsBelow(*node)) {
    auto* shown = dynamic_cast<JObjectItem*>(row->item().get());
    if (shown && missing.erase(shown->object()) == 0) removeRow(row);
  }
  for (const J::Geom& geom : geoms) {
    if (!missing.count(geom)) continue;
    JObjectItemBuilder* builder = builderOf(geom);
    // A geometry without a builder, or whose builder gives no item, is left without a row.
    const Utils::Ref<TreeItem> made = builder ? builder->createConceptItem(geom) : Utils::Ref<TreeItem>();
    if (made) node->addChild(made);
  }
}

}  // namespace JEditor
