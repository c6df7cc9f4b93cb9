// The object-item builder of clips ("JtClip"): named bytes with a MIME type. Their rows show the MIME type and
// size; the assets node shows the clips grouped by MIME type under the builder's own warehouse, which imports
// files as clips. Clips have no snapshot and no children.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class ClipBuilder : public JObjectItemBuilder, public JOIBCustomWarehouse {
 public:
  // The plug-in's one clip builder.
  static ClipBuilder& instance();

  // Registers the builder.
  ClipBuilder();
  ~ClipBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  // "<MIME type> <size> bytes" for a clip; null for anything else.
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  // The "Clips" node, by MIME type.
  Utils::Ref<TreeItem> createWarehouse() override;
};

}  // namespace JEditor
