// The object-item builder of transitions ("JtTransition"): geometries that switch between several geometries,
// which the tree lists below them in level order (a geometry at two levels twice). Transition instances show
// them; the editor neither makes nor deletes them.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class TransitionBuilder : public JObjectItemBuilder, public JOIBGeom, public JOIBProperties {
 public:
  // The plug-in's one transition builder.
  static TransitionBuilder* instance();

  // Registers the builder.
  TransitionBuilder();
  ~TransitionBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The concepts of the geometries at each level, in level order.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  // True for transition instances only.
  bool canBeInstancedBy(unsigned int instanceClassType) override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;
};

}  // namespace JEditor
