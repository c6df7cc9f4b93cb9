// The object-item builder of level-of-detail holders ("JtLodHolder"): geometries standing for one geometry per
// level of detail, which the tree lists below them. Plain instances show them; the editor neither makes nor
// deletes them.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class LodHolderBuilder : public JObjectItemBuilder, public JOIBProperties, public JOIBGeom {
 public:
  // The plug-in's one level-of-detail holder builder.
  static LodHolderBuilder* instance();

  // Registers the builder.
  LodHolderBuilder();
  ~LodHolderBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The concepts of the stored level geometries, in level order.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  // True for plain instances only.
  bool canBeInstancedBy(unsigned int instanceClassType) override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;
};

}  // namespace JEditor
