/*
 * Leaves construction to the instance base and supplies the row's label, icon and creatable flag.
 */
#include "cluster_instance/cluster_instance_item.h"

#include "cluster_instance/cluster_instance_builder.h"

namespace JEditor {

ClusterInstanceItem::ClusterInstanceItem(const J::Concept& concept) : InstanceItemBase(concept) {}
ClusterInstanceItem::ClusterInstanceItem(const J::Object& object) : InstanceItemBase(object) {}
ClusterInstanceItem::~ClusterInstanceItem() = default;

QString ClusterInstanceItem::typeText() { return QStringLiteral("ClusterInstance"); }

QPixmap* ClusterInstanceItem::pixmap() {
  // The cast only fits the row's non-const return type; the pixmap stays the builder's, so callers
  // must not change or delete it.
  return const_cast<QPixmap*>(ClusterInstanceBuilder::instance().pixmap());
}

bool ClusterInstanceItem::isCreatable() { return true; }

}  // namespace JEditor
