// The object-item builder of textures ("JtTexture"): their rows list the image clips their levels lie over;
// the assets node shows the builder's own "Textures" warehouse, which imports image files as textures.
// Textures have no snapshot.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class TextureBuilder : public JObjectItemBuilder, public JOIBCustomWarehouse {
 public:
  // The plug-in's one texture builder.
  static TextureBuilder& instance();

  // Registers the builder.
  TextureBuilder();
  ~TextureBuilder() override;

  QString name() override;
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
  QString pluralLabel() override;
  QString label() override;
  const QPixmap* pixmap() override;
  bool isAsset() override;
  Utils::Ref<JObjectData> createData() override;
  // The image clip of each level, in level order, when it exists and is not internal; a clip that two
  // levels share comes twice.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  QString detailText(const J::Object& object) override;
  unsigned int classType() override;

  Utils::Ref<TreeItem> createWarehouse() override;
};

}  // namespace JEditor
