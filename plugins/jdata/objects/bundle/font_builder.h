// The object-item builder of fonts ("JtFont"); a font's row opens onto the shader that holds its glyph image.
#pragma once

#include "bundle/show_only_builder.h"

namespace JEditor {

class FontBuilder : public ShowOnlyBuilder {
 public:
  // The plug-in's one builder of the class.
  static FontBuilder& instance();

  FontBuilder();
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  // The font's shader when it is valid and stored.
  Utils::Vector<J::Concept> children(const J::Object& object) override;
  unsigned int classType() override;
};

}  // namespace JEditor
