// The object-item builder of bitmaps ("JtBitmap"), one image over an image clip; their rows have no children.
#pragma once

#include "bundle/show_only_builder.h"

namespace JEditor {

class BitmapBuilder : public ShowOnlyBuilder {
 public:
  // The plug-in's one builder of the class.
  static BitmapBuilder& instance();

  BitmapBuilder();
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  unsigned int classType() override;
};

}  // namespace JEditor
