// The object-item builder of animations ("JtAnimation"): their tree rows, whose children are the animations'
// segments, the "Animations" node of the reusable assets with its play-all entries, and their properties
// dialog. Animations keep no property snapshot and are neither made nor destroyed from the tree.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class AnimationBuilder : public JObjectItemBuilder, public JOIBCustomWarehouse, public JOIBProperties {
 public:
  // The plug-in's one animation builder.
  static AnimationBuilder& instance();

  // Registers the builder.
  AnimationBuilder();
  ~AnimationBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  // None: an animation's keys are not edited through snapshots.
  Utils::Ref<JObjectData> createData() override;
  // None: the segments below an animation's row are not engine objects.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  Utils::Ref<TreeItem> createWarehouse() override;

  JPropsDlg* createPropertiesDialog(const J::Object& object, QWidget* parent, bool modal, bool readOnly) override;
};

}  // namespace JEditor
