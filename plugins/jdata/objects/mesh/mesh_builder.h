// The object-item builder of meshes ("JtMesh"): the rows of the triangle geometries, whose children are the
// stored shaders of their triangles, their snapshots and properties dialog, and the marker of a disabled
// instance of a mesh. Plain instances show meshes; the editor does not create meshes.
#pragma once

#include "jejwidgets/geom_builder.h"

namespace JEditor {

class MeshBuilder : public GeomBuilder, public JOIBGeom, public JOIBProperties {
 public:
  // The plug-in's one mesh builder.
  static MeshBuilder& instance();

  // Registers the builder.
  MeshBuilder();
  ~MeshBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // Each stored shader of the triangles once, in the order of first use.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  // A mesh visualiser for a disabled instance of the mesh; none for an enabled or a clustered one.
  Utils::Ref<Visualiser> createVisualiser(VisType type, Visualisee& visualisee) override;
  bool canBeInstancedBy(unsigned int instanceClassType) override;
  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;
};

}  // namespace JEditor
