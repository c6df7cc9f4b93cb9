// The object-item builder of clusters ("JtCluster"): their rows, which list the root transforms themselves,
// their snapshots and properties dialog; clusters are shown by cluster instances and plain instances. A
// cluster as a whole has no marker: its transforms are marked below a cluster instance.
#pragma once

#include "jejwidgets/geom_builder.h"

namespace JEditor {

class ClusterBuilder : public GeomBuilder, public JOIBGeom, public JOIBProperties {
 public:
  static ClusterBuilder& instance();

  // Registers the builder.
  ClusterBuilder();
  ~ClusterBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // None: the cluster's row makes its transform rows.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  unsigned int classType() override;
  Utils::Ref<Visualiser> createVisualiser(VisType type, Visualisee& visualisee) override;

  bool canBeInstancedBy(unsigned int instanceClassType) override;
  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;
};

}  // namespace JEditor
