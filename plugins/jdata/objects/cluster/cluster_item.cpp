/*
 * Shows a cluster as an expandable tree row and leaves dialogs and menus to the object helper. The
 * cluster is cast anew from the row's object on each use, so no second handle is kept here.
 */
#include "cluster/cluster_item.h"

#include <QtWidgets/QMenu>

#include "cluster/cluster_icons.h"
#include "cluster/transform_rows.h"
#include "jejwidgets/busy_mark.h"

namespace JEditor {

ClusterItem::ClusterItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
ClusterItem::ClusterItem(const J::Object& object) : JObjectItemImpl(object) {}
ClusterItem::~ClusterItem() = default;

J::Cluster ClusterItem::cluster() { return J::Cluster::cast(object()); }

QString ClusterItem::typeText() { return QStringLiteral("Cluster"); }
// The cast only fits the interface's return type; the pixmap is shared and must not be modified.
QPixmap* ClusterItem::pixmap() { return const_cast<QPixmap*>(clusterIcon()); }
bool ClusterItem::expandable() { return true; }

void ClusterItem::populate() {
  BusyMark busy;
  const J::Cluster own = cluster();
  if (own.valid()) showTransformRows(*this, own, rootTransforms(own));
}

void ClusterItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> ClusterItem::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // The separator is needed only if the helper has already added entries of its own.
  if (!menu->isEmpty()) menu->addSeparator();
  helper()->addStandardMenuItems(menu, JObjectHelper::kProperties, 0);
  return holder;
}

}  // namespace JEditor
