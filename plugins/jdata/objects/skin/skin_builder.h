// The object-item builder of skins ("JtSkin"): jointed meshes, which the tree shows with the stored shaders
// of their triangles below them. No instance class shows a skin (its level-of-detail holder or cluster
// does); the editor neither makes nor deletes them.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class SkinBuilder : public JObjectItemBuilder, public JOIBGeom, public JOIBProperties {
 public:
  // The plug-in's one skin builder.
  static SkinBuilder* instance();

  // Registers the builder.
  SkinBuilder();
  ~SkinBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The concepts of the distinct stored shaders of the skin's triangles, in the order of their first use.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  // False for every instance class.
  bool canBeInstancedBy(unsigned int instanceClassType) override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;
};

}  // namespace JEditor
