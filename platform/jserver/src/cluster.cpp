/*
 * Creates clusters and walks their transforms with an iterator that is a cluster handle plus a
 * position. The iterator holds no pin between calls: each access finds the cluster again and
 * checks the position or gets a null item, so it copes with a cluster that has gone. Adding a
 * transform moves the iterator onto it, which lets the geometry for it be added next.
 */
#include "jserver/cluster.h"

#include "jkworld/cluster.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

using Vec3 = Maths::Vec3<float>;

}  // namespace

TransformIterator::TransformIterator(const Cluster& cluster) : cluster_(cluster) {}

bool TransformIterator::valid() const {
  return readFrom<JtCluster>(cluster_, false, [this](JtCluster& cluster) { return position_ < cluster.itemCount(); });
}

bool TransformIterator::index(unsigned int transform) {
  const bool there = readFrom<JtCluster>(cluster_, false,
                                         [transform](JtCluster& cluster) { return transform < cluster.itemCount(); });
  // A refused index leaves the iterator where it was.
  if (there) position_ = transform;
  return there;
}

unsigned int TransformIterator::add(const Vec3& position, const Vec3& scale, const Maths::Quat4f& orientation,
                                    unsigned int parent) {
  const JtProtector<JtCluster> cluster = pinnedAs<JtCluster>(cluster_);
  if (!cluster.valid() || cluster->itemCount() >= kMostTransforms) return kRefused;
  // A parent has to exist already, so parents come before their children and no cycle can form:
  // with 3 items, only 0, 1, 2 or kNoParent will do.
  if (parent != kNoParent && parent >= cluster->itemCount()) return kRefused;
  const unsigned int added = cluster->addItem(position, scale, orientation, static_cast<unsigned short>(parent));
  if (added == JtClusterItem::kNone) return kRefused;
  position_ = added;
  return added;
}

unsigned int TransformIterator::add(const Geom& geom) {
  const JtOIDRef<JtGeom> shape = referenceAs<JtGeom>(geom);
  // The qualified name picks the namespace's constant, whatever the class itself declares under
  // that name.
  if (!shape.valid()) return J::kRefused;
  // The geometry goes to the transform at the current position, so call this after the add or
  // index that selects it.
  return writeTo<JtCluster>(cluster_, [this, &shape](JtCluster& cluster) { return cluster.add(position_, shape); });
}

bool TransformIterator::getParent(unsigned int& parent) const {
  // One value stands for a missing cluster, a missing item and an item without a parent; in all
  // three cases the caller's variable is left alone.
  const unsigned int found = readFrom<JtCluster>(cluster_, kNoParent, [this](JtCluster& cluster) {
    const JtClusterItem* item = cluster.item(position_);
    return item ? static_cast<unsigned int>(item->parent()) : kNoParent;
  });
  if (found == kNoParent) return false;
  parent = found;
  return true;
}

Vec3 TransformIterator::position() const {
  return readFrom<JtCluster>(cluster_, Vec3(0.0f, 0.0f, 0.0f), [this](JtCluster& cluster) {
    const JtClusterItem* item = cluster.item(position_);
    return item ? item->transform().position().vec() : Vec3(0.0f, 0.0f, 0.0f);
  });
}

Vec3 TransformIterator::scale() const {
  // Without an item the scale reads as 0 rather than 1, so ask valid() first where the difference
  // matters.
  return readFrom<JtCluster>(cluster_, Vec3(0.0f, 0.0f, 0.0f), [this](JtCluster& cluster) {
    const JtClusterItem* item = cluster.item(position_);
    return item ? item->transform().scale().vec() : Vec3(0.0f, 0.0f, 0.0f);
  });
}

Maths::Quat4f TransformIterator::orientation() const {
  // The fallback both for a missing cluster and for a position without an item.
  const Maths::Quat4f none(0.0f, 0.0f, 0.0f, 1.0f);
  return readFrom<JtCluster>(cluster_, none, [this, &none](JtCluster& cluster) {
    const JtClusterItem* item = cluster.item(position_);
    return item ? item->transform().orientation().quat() : none;
  });
}

List TransformIterator::geoms() const {
  List geoms;
  const JtProtector<JtCluster> cluster = pinnedAs<JtCluster>(cluster_);
  if (!cluster.valid() || position_ >= cluster->itemCount()) return geoms;
  const JtGeomMap& map = cluster->geomMap();
  unsigned int first = 0;
  unsigned int end = 0;
  // The items of one transform lie together in the map as a half-open range: first 4 and end 6
  // mean items 4 and 5, and equal values mean no geometry.
  map.getGeomItems(position_, first, end);
  for (unsigned int i = first; i < end; ++i) geoms.add(handleOf<Geom>(JtOIDRefBase(map.geomOf(*map.item(i)))));
  return geoms;
}

Cluster Cluster::create(const char* name, const Database& database) {
  return Cluster(recordOfNew(new JtCluster, name, database));
}

unsigned int Cluster::transformCount() const {
  return readFrom<JtCluster>(*this, 0u, [](JtCluster& cluster) { return cluster.itemCount(); });
}

}  // namespace J
