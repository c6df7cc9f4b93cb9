// The object-item builder of shaders ("JtSurface"): the rows of the materials that triangles name, whose
// children are their diffuse and specular maps (one row when both are the same texture), their snapshots and
// their properties dialog. Shaders are assets made by the exporters; the editor neither creates nor deletes
// them.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class ShaderBuilder : public JObjectItemBuilder, public JOIBProperties {
 public:
  // The plug-in's one shader builder.
  static ShaderBuilder& instance();

  // Registers the builder.
  ShaderBuilder();
  ~ShaderBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The stored diffuse map, then the stored specular map unless it is the diffuse one.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;
};

}  // namespace JEditor
