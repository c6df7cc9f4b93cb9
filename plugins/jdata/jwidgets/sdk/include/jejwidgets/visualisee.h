// What a marker in the 3-D screen stands for: a visualisee names the engine objects of one kind of marker and
// makes the visualiser that draws it. The visualiser manager keeps one entry per visualisee, equal visualisees
// sharing it. The seven kinds: a group, a zone, a geometry shown by an instance, a geometry of a cluster
// transform, a cluster transform, the box of a cluster transform's geometry, and an instance.
#pragma once

#include <QtCore/QString>

#include <cstddef>

#include "jejwidgets/export.h"
#include "jemanager/visualiser.h"
#include "jserver/cluster_instance.h"
#include "jserver/geom.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/zone.h"
#include "jutils/object.h"

namespace JEditor {

// The kind of marker a visualiser draws; 1 is the active object's.
using VisType = int;

class JEJWIDGETS_API Visualisee : public Utils::Object {
 public:
  Visualisee();
  ~Visualisee() override;
  // "Group", "Zone", "InstancedGeom", "ClusteredGeom", "ClusterTransformVisualisee",
  // "ClusterGeomBoxVisualisee" or "Instance".
  virtual QString typeName() const = 0;
  // The engine object the marker shows: the instance of the instance and geometry kinds, the zone, the group.
  virtual J::Object object() const = 0;
  // Of the same kind over the same objects.
  virtual bool equals(const Visualisee& other) const = 0;
  bool operator==(const Visualisee& other) const { return equals(other); }
  bool operator!=(const Visualisee& other) const { return !equals(other); }
  // Consistent with equals: equal visualisees hash alike. It stays the same while the objects live, also
  // when they move to another database; by default the hash of object().
  virtual std::size_t hash() const;
  // By type name, then, within a kind, by the handles in field order and then the index.
  bool operator<(const Visualisee& other) const;
  // The visualiser of that type, from the maker filed for the type name (visualiser_makers.h); none when no
  // maker is filed.
  virtual Utils::Ref<Visualiser> createVisualiser(VisType type);

 protected:
  // Whether this comes before the other, which has the same type name; a kind without fields answers false.
  virtual bool lessSameKind(const Visualisee& other) const;
};

class JEJWIDGETS_API GroupVisualisee : public Visualisee {
 public:
  explicit GroupVisualisee(const J::Group& group);
  QString typeName() const override;
  J::Object object() const override;
  bool equals(const Visualisee& other) const override;
  bool lessSameKind(const Visualisee& other) const override;
  J::Group group() const { return group_; }

 private:
  J::Group group_;
};

class JEJWIDGETS_API ZoneVisualisee : public Visualisee {
 public:
  explicit ZoneVisualisee(const J::Zone& zone);
  QString typeName() const override;
  J::Object object() const override;
  bool equals(const Visualisee& other) const override;
  bool lessSameKind(const Visualisee& other) const override;
  J::Zone zone() const { return zone_; }

 private:
  J::Zone zone_;
};

class JEJWIDGETS_API InstanceVisualisee : public Visualisee {
 public:
  explicit InstanceVisualisee(const J::Instance& instance);
  QString typeName() const override;
  J::Object object() const override;
  bool equals(const Visualisee& other) const override;
  bool lessSameKind(const Visualisee& other) const override;
  // Made by the instance's builder when it is an InstanceBuilderBase; empty otherwise.
  Utils::Ref<Visualiser> createVisualiser(VisType type) override;
  J::Instance instance() const { return instance_; }

 private:
  J::Instance instance_;
};

class JEJWIDGETS_API InstancedGeomVisualisee : public Visualisee {
 public:
  InstancedGeomVisualisee(const J::Geom& geom, const J::Instance& instance);
  QString typeName() const override;
  J::Object object() const override;
  bool equals(const Visualisee& other) const override;
  bool lessSameKind(const Visualisee& other) const override;
  // Made by the geometry's builder when it is a GeomBuilder; empty otherwise.
  Utils::Ref<Visualiser> createVisualiser(VisType type) override;
  J::Geom geom() const { return geom_; }
  J::Instance instance() const { return instance_; }

 private:
  J::Geom geom_;
  J::Instance instance_;
};

// A cluster instance's transform, with an index into its transforms; the base of the three cluster kinds.
class JEJWIDGETS_API ClusterVisualisee : public Visualisee {
 public:
  ClusterVisualisee(const J::Geom& geom, const J::ClusterInstance& cluster, unsigned int index);
  J::Object object() const override;
  bool equals(const Visualisee& other) const override;
  bool lessSameKind(const Visualisee& other) const override;
  // The cluster instance's, mixed with the index.
  std::size_t hash() const override;
  J::Geom geom() const { return geom_; }
  J::ClusterInstance clusterInstance() const { return cluster_; }
  unsigned int transformIndex() const { return index_; }

 private:
  J::Geom geom_;
  J::ClusterInstance cluster_;
  unsigned int index_;
};

class JEJWIDGETS_API ClusteredGeomVisualisee : public ClusterVisualisee {
 public:
  using ClusterVisualisee::ClusterVisualisee;
  QString typeName() const override;
  // Made by the geometry's builder when it is a GeomBuilder; empty otherwise.
  Utils::Ref<Visualiser> createVisualiser(VisType type) override;
};

class JEJWIDGETS_API ClusterTransformVisualisee : public ClusterVisualisee {
 public:
  ClusterTransformVisualisee(const J::ClusterInstance& cluster, unsigned int index);
  QString typeName() const override;
};

class JEJWIDGETS_API ClusterGeomBoxVisualisee : public ClusterVisualisee {
 public:
  using ClusterVisualisee::ClusterVisualisee;
  QString typeName() const override;
};

// The base of the visualisers: it keeps the type it was made with and its visualisee.
class JEJWIDGETS_API VisualiserImpl : public Visualiser {
  Q_OBJECT

 public:
  VisualiserImpl(VisType type, Visualisee* visualisee);
  ~VisualiserImpl() override;
  J::Object visualisee() override;
  unsigned int type() override;
  // Nothing to take out or put back unless a kind draws something.
  void unplug() override;
  void replug() override;
  VisType kind() const { return type_; }
  Visualisee* theVisualisee() const { return visualisee_.get(); }

 private:
  VisType type_;
  Utils::Ref<Visualisee> visualisee_;
};

}  // namespace JEditor
