// The object-item builder of animation bundles ("JtAnimationBundle"), the groups one playback drives; their rows
// have no children.
#pragma once

#include "bundle/show_only_builder.h"

namespace JEditor {

class AnimBundleBuilder : public ShowOnlyBuilder {
 public:
  // The plug-in's one builder of the class.
  static AnimBundleBuilder& instance();

  AnimBundleBuilder();
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  unsigned int classType() override;
};

}  // namespace JEditor
