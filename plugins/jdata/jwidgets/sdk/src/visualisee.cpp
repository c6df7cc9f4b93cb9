#include "jejwidgets/visualisee.h"

namespace JEditor {

Visualisee::Visualisee() = default;
Visualisee::~Visualisee() = default;
Utils::Ref<Visualiser> Visualisee::createVisualiser(VisType) { return {}; }

namespace {

template <class Kind>
const Kind* sameKind(const Kind& self, const Visualisee& other) {
  return self.typeName() == other.typeName() ? dynamic_cast<const Kind*>(&other) : nullptr;
}

}  // namespace

GroupVisualisee::GroupVisualisee(const J::Group& group) : group_(group) {}
QString GroupVisualisee::typeName() const { return QStringLiteral("Group"); }
J::Object GroupVisualisee::object() const { return group_; }
bool GroupVisualisee::equals(const Visualisee& other) const {
  const GroupVisualisee* same = sameKind(*this, other);
  return same && same->group_ == group_;
}

ZoneVisualisee::ZoneVisualisee(const J::Zone& zone) : zone_(zone) {}
QString ZoneVisualisee::typeName() const { return QStringLiteral("Zone"); }
J::Object ZoneVisualisee::object() const { return zone_; }
bool ZoneVisualisee::equals(const Visualisee& other) const {
  const ZoneVisualisee* same = sameKind(*this, other);
  return same && same->zone_ == zone_;
}

InstanceVisualisee::InstanceVisualisee(const J::Instance& instance) : instance_(instance) {}
QString InstanceVisualisee::typeName() const { return QStringLiteral("Instance"); }
J::Object InstanceVisualisee::object() const { return instance_; }
bool InstanceVisualisee::equals(const Visualisee& other) const {
  const InstanceVisualisee* same = sameKind(*this, other);
  return same && same->instance_ == instance_;
}

InstancedGeomVisualisee::InstancedGeomVisualisee(const J::Geom& geom, const J::Instance& instance)
    : geom_(geom), instance_(instance) {}
QString InstancedGeomVisualisee::typeName() const { return QStringLiteral("InstancedGeom"); }
J::Object InstancedGeomVisualisee::object() const { return instance_; }
bool InstancedGeomVisualisee::equals(const Visualisee& other) const {
  const InstancedGeomVisualisee* same = sameKind(*this, other);
  return same && same->geom_ == geom_ && same->instance_ == instance_;
}

ClusterVisualisee::ClusterVisualisee(const J::Geom& geom, const J::ClusterInstance& cluster, unsigned int index)
    : geom_(geom), cluster_(cluster), index_(index) {}
J::Object ClusterVisualisee::object() const { return cluster_; }
bool ClusterVisualisee::equals(const Visualisee& other) const {
  const ClusterVisualisee* same = sameKind(*this, other);
  return same && same->geom_ == geom_ && same->cluster_ == cluster_ && same->index_ == index_;
}

QString ClusteredGeomVisualisee::typeName() const { return QStringLiteral("ClusteredGeom"); }

ClusterTransformVisualisee::ClusterTransformVisualisee(const J::ClusterInstance& cluster, unsigned int index)
    : ClusterVisualisee(J::Geom(), cluster, index) {}
QString ClusterTransformVisualisee::typeName() const { return QStringLiteral("ClusterTransformVisualisee"); }

QString ClusterGeomBoxVisualisee::typeName() const { return QStringLiteral("ClusterGeomBoxVisualisee"); }

VisualiserImpl::VisualiserImpl(VisType type, Visualisee* visualisee) : type_(type), visualisee_(visualisee) {}
VisualiserImpl::~VisualiserImpl() = default;
J::Object VisualiserImpl::visualisee() { return visualisee_ ? visualisee_->object() : J::Object(); }
unsigned int VisualiserImpl::type() { return static_cast<unsigned int>(type_); }

}  // namespace JEditor
