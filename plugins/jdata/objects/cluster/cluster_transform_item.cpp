/*
 * Shows one transform as a tree row and marks transforms in the scene. A menu slot goes through
 * setMarked, which finds the cluster instance above the row and hands markTransform to
 * changeVisualisation as a callback. markTransform then marks one transform, or walks the
 * sub-tree, built from a table of parents, and marks each transform in it. The row stores its
 * cluster and index, while the cluster instance is looked up from the tree when it is needed.
 */
#include "cluster/cluster_transform_item.h"

#include <QtWidgets/QMenu>

#include <vector>

#include "cluster/cluster_icons.h"
#include "cluster/transform_names.h"
#include "cluster/transform_rows.h"
#include "cluster_instance/cluster_instance_item.h"
#include "common/vis_progress.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/ref_holder.h"
#include "jemanager/visualiser.h"
#include "jeplugcore/tree_node.h"
#include "jserver/list.h"
#include "tree/child_rows.h"

namespace JEditor {

namespace {

// The parent of each transform, in index order; kNoParent for a root.
std::vector<unsigned int> parentsOf(const J::Cluster& cluster) {
  std::vector<unsigned int> parents;
  unsigned int parent = 0;
  for (J::TransformIterator at = cluster.transforms(); at.valid(); at.next()) {
    // The out value counts only when getParent succeeds; after a failure it may still hold an
    // earlier transform's parent.
    parents.push_back(at.getParent(parent) ? parent : J::TransformIterator::kNoParent);
  }
  return parents;
}

// The transform and then every transform below it, depth first, children in index order.
std::vector<unsigned int> subTree(const std::vector<unsigned int>& parents, unsigned int top) {
  // Turns the parent table round into child lists. With parents {none, 0, 0, 1}, transform 0 gets
  // the children 1 and 2, and transform 1 gets 3; the walk from 0 is then 0, 1, 3, 2.
  std::vector<std::vector<unsigned int>> children(parents.size());
  for (unsigned int index = 0; index < parents.size(); ++index) {
    // A parent number outside the table, as for a root, must not be used to index the child lists.
    if (parents[index] < parents.size()) children[parents[index]].push_back(index);
  }
  std::vector<unsigned int> walk;
  std::vector<unsigned int> pending{top};
  while (!pending.empty()) {
    const unsigned int at = pending.back();
    pending.pop_back();
    walk.push_back(at);
    if (at >= children.size()) continue;
    // Pushed in reverse because the stack gives back the last entry first; the child with the
    // lowest index is thus visited next.
    for (auto child = children[at].rbegin(); child != children[at].rend(); ++child) pending.push_back(*child);
  }
  return walk;
}

void markOne(VisManager& marks, bool on, const J::ClusterInstance& instance, const J::Cluster& cluster,
             unsigned int index) {
  // The transform's own marker does not depend on its geometries, so it is handled before the
  // iterator is placed. Type 0 is used for these marks; type 1 is the one the context menu treats
  // as active.
  marks.visualise(on, 0, instance, index);
  J::TransformIterator at = cluster.transforms();
  if (!at.index(index)) return;
  const J::List geoms = at.geoms();
  for (unsigned int entry = 0; entry < geoms.size(); ++entry) {
    const J::Geom geom = J::Geom::cast(geoms.at(entry));
    if (!geom.valid()) continue;
    marks.visualiseGeomBox(on, 0, geom, instance, index);
    marks.visualise(on, 0, geom, instance, index);
  }
}

}  // namespace

void markTransform(bool on, const J::ClusterInstance& instance, unsigned int index, bool tree) {
  VisManager* marks = getVisManager();
  // An instance of a geometry that is not a cluster gives an invalid handle here, and nothing is
  // marked.
  const J::Cluster cluster = J::Cluster::cast(instance.geom());
  if (!marks || !cluster.valid()) return;
  BusyMark busy;
  if (!tree) {
    markOne(*marks, on, instance, cluster, index);
    return;
  }
  // The parents are read once for the whole walk, and the top transform is itself the first entry
  // of it.
  for (unsigned int at : subTree(parentsOf(cluster), index)) markOne(*marks, on, instance, cluster, at);
}

ClusterTransformItem::ClusterTransformItem(const J::Cluster& cluster, unsigned int index)
    : cluster_(cluster), index_(index) {
  BusyMark busy;
  // Name and markups are read once and kept as text, so the row goes on showing these values until
  // a new row is made.
  name_ = transformDesignName(cluster, index);
  // Looking up an index without markups yields an empty list, which joins to an empty string and
  // is left out of the text.
  markup_ = transformMarkups(cluster)[index].join(QStringLiteral(", "));
}

ClusterTransformItem::~ClusterTransformItem() = default;

// Transform 3 named "arm" with the markups "a" and "b" reads "3, name:arm, markup: a, b"; with
// neither it is just "3".
QString ClusterTransformItem::text() {
  QString shown = QString::number(index_);
  if (!name_.isEmpty()) shown += QStringLiteral(", name:%1").arg(name_);
  if (!markup_.isEmpty()) shown += QStringLiteral(", markup: %1").arg(markup_);
  return shown;
}

QString ClusterTransformItem::typeText() { return QStringLiteral("Transform"); }
QString ClusterTransformItem::columnText(int) { return QString(); }

QString ClusterTransformItem::toolTip() {
  return QStringLiteral("Transform within a cluster. Expand to see sub-transforms and attached Geoms");
}

QPixmap* ClusterTransformItem::pixmap() { return const_cast<QPixmap*>(clusterTransformIcon()); }

QColor ClusterTransformItem::textColour() {
  static const QColor kWritable(0, 0, 0);
  static const QColor kReadOnly(168, 168, 168);
  return readOnly() ? kReadOnly : kWritable;
}

void ClusterTransformItem::populate() {
  BusyMark busy;
  if (!cluster_.valid()) return;
  showTransformRows(*this, cluster_, childTransforms(cluster_, index_));
  showGeomRows(*this, attachedGeoms(cluster_, index_));
}

bool ClusterTransformItem::allowOpen(bool) { return true; }
bool ClusterTransformItem::rebuildOnOpen() { return false; }
bool ClusterTransformItem::expandable() { return true; }
void ClusterTransformItem::setNode(QTreeWidgetItem* node) { node_ = node; }
QTreeWidgetItem* ClusterTransformItem::node() { return node_; }
void ClusterTransformItem::returnPressed() {}

bool ClusterTransformItem::readOnly() {
  // Without the tool the row counts as writable.
  JData* tool = getJData();
  return tool && tool->isReadOnly(cluster_);
}

J::ClusterInstance ClusterTransformItem::clusterInstance() {
  TreeNode* own = treeNodeOf(*this);
  // The search starts at the parent and stops at the nearest cluster instance row, passing over
  // the transform rows between. A row without a tree node gets the empty handle.
  for (TreeNode* above = own ? own->parent() : nullptr; above; above = above->parent()) {
    auto* instanceRow = dynamic_cast<ClusterInstanceItem*>(above->item().get());
    if (instanceRow) return J::ClusterInstance::cast(instanceRow->object());
  }
  return J::ClusterInstance();
}

Utils::Ref<RefHolder> ClusterTransformItem::contextMenu(QMenu* menu) {
  const Utils::Ref<RefHolder> holder = RefHolder::create(this);
  const J::ClusterInstance instance = clusterInstance();
  VisManager* marks = getVisManager();
  if (!instance.valid() || !marks) return holder;
  // Only this transform's own visualiser decides which pair of entries appears, even for the tree
  // commands.
  const Utils::Ref<Visualiser> shown = marks->findVisualiser(instance, index_);
  if (shown) {
    // The marks of the active object cannot be taken off from here, so both entries are shown but
    // disabled.
    const bool active = shown->type() == 1;
    QAction* unmark = menu->addAction(QStringLiteral("Unmark"));
    QAction* unmarkTree = menu->addAction(QStringLiteral("Unmark tree"));
    unmark->setEnabled(!active);
    unmarkTree->setEnabled(!active);
    connect(unmark, &QAction::triggered, this, &ClusterTransformItem::onUnvisualise);
    connect(unmarkTree, &QAction::triggered, this, &ClusterTransformItem::onUnvisualiseHierarchy);
    return holder;
  }
  connect(menu->addAction(QStringLiteral("Mark")), &QAction::triggered, this, &ClusterTransformItem::onVisualise);
  connect(menu->addAction(QStringLiteral("Mark tree")), &QAction::triggered, this,
          &ClusterTransformItem::onVisualiseHierarchy);
  return holder;
}

void ClusterTransformItem::setMarked(bool on, bool tree) {
  // Looked up again when the entry is chosen, since the menu keeps no cluster instance.
  const J::ClusterInstance instance = clusterInstance();
  if (!instance.valid()) return;
  const unsigned int index = index_;
  // The callback captures copies and not the row, so it needs nothing from the row when it runs.
  changeVisualisation([instance, index, on, tree] { markTransform(on, instance, index, tree); });
}

void ClusterTransformItem::onVisualise() { setMarked(true, false); }
void ClusterTransformItem::onVisualiseHierarchy() { setMarked(true, true); }
void ClusterTransformItem::onUnvisualise() { setMarked(false, false); }
void ClusterTransformItem::onUnvisualiseHierarchy() { setMarked(false, true); }

}  // namespace JEditor
