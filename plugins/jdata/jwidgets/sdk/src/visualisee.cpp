/*
 * Identifies what can be visualised by value: a visualisee carries handles, and for clusters an
 * index too, with equality, order and hash over them so that it can serve as a key. The type name
 * is compared first and the fields only within one type. The base class gets a visualiser from the
 * maker filed under the type name, while the instance and geometry kinds ask the builder of their
 * object. VisualiserImpl holds on to a visualisee and answers questions about the object through
 * it.
 */
#include "jejwidgets/visualisee.h"

#include <initializer_list>
#include <utility>

#include "jejwidgets/geom_builder.h"
#include "jejwidgets/instance_builder_base.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/visualiser_makers.h"

namespace JEditor {

Visualisee::Visualisee() = default;
Visualisee::~Visualisee() = default;
Utils::Ref<Visualiser> Visualisee::createVisualiser(VisType type) { return VisualiserMakers::make(*this, type); }
// Without an override, two visualisees of one type count as equivalent in an ordered container,
// whatever they hold.
bool Visualisee::lessSameKind(const Visualisee&) const { return false; }
// Covers the object alone, so keys that differ in another field share a hash and equals() has to
// tell them apart.
std::size_t Visualisee::hash() const { return object().hash(); }

// Sorts by type name, so a "Group" comes before a "Zone" whatever the handles are. lessSameKind()
// is reached only when the names match.
bool Visualisee::operator<(const Visualisee& other) const {
  const QString mine = typeName();
  const QString theirs = other.typeName();
  if (mine != theirs) return mine < theirs;
  return lessSameKind(other);
}

namespace {

// Gives the other visualisee as a Kind, or null when the type names differ. The cast alone would
// not do: with Kind = ClusterVisualisee it accepts any class derived from that base, and a cluster
// transform could then equal a different kind with the same fields.
template <class Kind>
const Kind* sameKind(const Kind& self, const Visualisee& other) {
  return self.typeName() == other.typeName() ? dynamic_cast<const Kind*>(&other) : nullptr;
}

// -1, 0 or 1 as the first handle comes before, with or after the second.
int order(const J::ObjectBase& a, const J::ObjectBase& b) {
  if (a == b) return 0;
  // Equal handles have left already, so <= means strictly before at this point.
  return a <= b ? -1 : 1;
}

// Whether the handles, compared pair by pair in field order, put the first list first.
bool handlesBefore(std::initializer_list<std::pair<const J::ObjectBase*, const J::ObjectBase*>> pairs) {
  for (const auto& [mine, theirs] : pairs) {
    // The first pair that differs decides; a step of 0 moves on to the next. With equal geometries
    // and an instance that comes earlier, the steps are 0 and -1 and the answer is true. Lists
    // that are equal throughout give false, as a strict order requires.
    if (const int step = order(*mine, *theirs)) return step < 0;
  }
  return false;
}

// The visualiser that the geometry's builder makes; none without a builder or when it is no GeomBuilder.
Utils::Ref<Visualiser> geomVisualiser(const J::Geom& geom, VisType type, Visualisee& visualisee) {
  auto* builder = dynamic_cast<GeomBuilder*>(findObjectItemBuilder(geom));
  return builder ? builder->createVisualiser(type, visualisee) : Utils::Ref<Visualiser>();
}

}  // namespace

GroupVisualisee::GroupVisualisee(const J::Group& group) : group_(group) {}
QString GroupVisualisee::typeName() const { return QStringLiteral("Group"); }
J::Object GroupVisualisee::object() const { return group_; }
bool GroupVisualisee::equals(const Visualisee& other) const {
  const GroupVisualisee* same = sameKind(*this, other);
  // A visualisee of another type makes same null, which gives unequal without touching its fields.
  return same && same->group_ == group_;
}
bool GroupVisualisee::lessSameKind(const Visualisee& other) const {
  const GroupVisualisee* same = sameKind(*this, other);
  return same && handlesBefore({{&group_, &same->group_}});
}

ZoneVisualisee::ZoneVisualisee(const J::Zone& zone) : zone_(zone) {}
QString ZoneVisualisee::typeName() const { return QStringLiteral("Zone"); }
J::Object ZoneVisualisee::object() const { return zone_; }
bool ZoneVisualisee::equals(const Visualisee& other) const {
  const ZoneVisualisee* same = sameKind(*this, other);
  return same && same->zone_ == zone_;
}
bool ZoneVisualisee::lessSameKind(const Visualisee& other) const {
  const ZoneVisualisee* same = sameKind(*this, other);
  return same && handlesBefore({{&zone_, &same->zone_}});
}

InstanceVisualisee::InstanceVisualisee(const J::Instance& instance) : instance_(instance) {}
QString InstanceVisualisee::typeName() const { return QStringLiteral("Instance"); }
J::Object InstanceVisualisee::object() const { return instance_; }
bool InstanceVisualisee::equals(const Visualisee& other) const {
  const InstanceVisualisee* same = sameKind(*this, other);
  return same && same->instance_ == instance_;
}
bool InstanceVisualisee::lessSameKind(const Visualisee& other) const {
  const InstanceVisualisee* same = sameKind(*this, other);
  return same && handlesBefore({{&instance_, &same->instance_}});
}

Utils::Ref<Visualiser> InstanceVisualisee::createVisualiser(VisType type) {
  // dynamic_cast turns null into null, so one test covers both a missing builder and one that is
  // no InstanceBuilderBase.
  auto* builder = dynamic_cast<InstanceBuilderBase*>(findObjectItemBuilder(instance_));
  return builder ? builder->createVisualiser(type, this) : Utils::Ref<Visualiser>();
}

InstancedGeomVisualisee::InstancedGeomVisualisee(const J::Geom& geom, const J::Instance& instance)
    : geom_(geom), instance_(instance) {}
QString InstancedGeomVisualisee::typeName() const { return QStringLiteral("InstancedGeom"); }
// Reports the instance and not the geometry, although both take part in equality and order.
J::Object InstancedGeomVisualisee::object() const { return instance_; }
bool InstancedGeomVisualisee::equals(const Visualisee& other) const {
  const InstancedGeomVisualisee* same = sameKind(*this, other);
  return same && same->geom_ == geom_ && same->instance_ == instance_;
}
bool InstancedGeomVisualisee::lessSameKind(const Visualisee& other) const {
  const InstancedGeomVisualisee* same = sameKind(*this, other);
  return same && handlesBefore({{&geom_, &same->geom_}, {&instance_, &same->instance_}});
}

// The geometry's builder decides how the geometry looks; the instance reaches it through the
// visualisee passed along.
Utils::Ref<Visualiser> InstancedGeomVisualisee::createVisualiser(VisType type) {
  return geomVisualiser(geom_, type, *this);
}

ClusterVisualisee::ClusterVisualisee(const J::Geom& geom, const J::ClusterInstance& cluster, unsigned int index)
    : geom_(geom), cluster_(cluster), index_(index) {}
J::Object ClusterVisualisee::object() const { return cluster_; }
bool ClusterVisualisee::equals(const Visualisee& other) const {
  const ClusterVisualisee* same = sameKind(*this, other);
  return same && same->geom_ == geom_ && same->cluster_ == cluster_ && same->index_ == index_;
}
// A cluster hash of 10 with index 2 gives 10 * 31 + 2 = 312, which spreads the transforms of one
// cluster over different values. The geometry is left out, so two geometries at the same transform
// collide and equals() separates them. Overflow merely wraps, as the type is unsigned.
std::size_t ClusterVisualisee::hash() const { return cluster_.hash() * 31 + index_; }
bool ClusterVisualisee::lessSameKind(const Visualisee& other) const {
  const ClusterVisualisee* same = sameKind(*this, other);
  if (!same) return false;
  // The index is no handle and cannot join the pair list, so it decides only when geometry and
  // cluster both tie: index 2 then comes before index 5.
  if (order(geom_, same->geom_) != 0 || order(cluster_, same->cluster_) != 0) {
    return handlesBefore({{&geom_, &same->geom_}, {&cluster_, &same->cluster_}});
  }
  return index_ < same->index_;
}

QString ClusteredGeomVisualisee::typeName() const { return QStringLiteral("ClusteredGeom"); }
Utils::Ref<Visualiser> ClusteredGeomVisualisee::createVisualiser(VisType type) {
  return geomVisualiser(geom(), type, *this);
}

// A transform as a whole has no geometry, so a null handle fills that field and the cluster and
// index make the difference.
ClusterTransformVisualisee::ClusterTransformVisualisee(const J::ClusterInstance& cluster, unsigned int index)
    : ClusterVisualisee(J::Geom(), cluster, index) {}
// The text serves as an identifier: VisualiserMakers::make() finds a maker only if it was filed
// under exactly this string.
QString ClusterTransformVisualisee::typeName() const { return QStringLiteral("ClusterTransformVisualisee"); }

QString ClusterGeomBoxVisualisee::typeName() const { return QStringLiteral("ClusterGeomBoxVisualisee"); }

VisualiserImpl::VisualiserImpl(VisType type, Visualisee* visualisee) : type_(type), visualisee_(visualisee) {}
VisualiserImpl::~VisualiserImpl() = default;
// Without a visualisee the answer is a null handle.
J::Object VisualiserImpl::visualisee() { return visualisee_ ? visualisee_->object() : J::Object(); }
unsigned int VisualiserImpl::type() { return static_cast<unsigned int>(type_); }
void VisualiserImpl::unplug() {}
void VisualiserImpl::replug() {}

}  // namespace JEditor
