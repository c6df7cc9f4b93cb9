// The object-item builder of cluster instances ("JtClusterInstance"): their rows with the cluster below, the
// snapshots and properties dialog, copies into their source's group, new cluster instances in a group or in a
// new group at a point picked in the 3-D screen, and the destroy check and clean-up of plain instances, which
// also takes the marks of the instance's transforms.
#pragma once

#include "jejwidgets/instance_builder_base.h"
#include "jserver/cluster_instance.h"

namespace JEditor {

class ClusterInstanceBuilder : public InstanceBuilderBase,
                               public JOIBProperties,
                               public JOIBCreateObject,
                               public JOIBCreateAtPickPoint {
 public:
  static ClusterInstanceBuilder& instance();

  // Registers the builder.
  ClusterInstanceBuilder();
  ~ClusterInstanceBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;
  Utils::Ref<Visualiser> createVisualiser(VisType type, InstanceVisualisee* visualisee) override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;

  // A copy of a valid `source` with its cluster in its group and its flags, else a new cluster instance in the
  // group `parent`.
  J::Object createObject(const J::Object& source, const J::Object& parent) override;
  bool canCreateUnder(unsigned int parentClassType) override;
  bool showPropertiesOnCreate() override;
  bool canDestroy(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason) override;
  // As a plain instance's, and every mark of its transforms, their geometry boxes and clustered geometries
  // goes while the instance is still there to take them off.
  void prepareDestroy(const J::Object& object) override;
  J::Object createAtPickPoint(const J::RayInfo& pick, const J::Group& group) override;

  // A new cluster instance in the group of a cluster (of that class, or of any class a cluster instance shows
  // for 0). Invalid when the user cancelled or the engine refused.
  J::Object createClusterInstanceInGroup(const J::Group& group, unsigned int geomClassType);
  // A new group at the pick with a new cluster instance in it, both announced, as one undo step.
  J::Object createClusterGroupAndInstance(const J::RayInfo& pick, const J::Group& group, unsigned int geomClassType);

 private:
  Utils::Vector<JObjectItemBuilder*> allowedGeomBuilders(unsigned int geomClassType);
};

// Takes off every mark of the cluster instance's transforms: transform markers, geometry boxes and clustered
// geometries, ordinary and active.
void unmarkClusterTransforms(const J::ClusterInstance& instance);

}  // namespace JEditor
