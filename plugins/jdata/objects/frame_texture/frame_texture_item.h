// The tree row of a frame texture: labelled "FrameTexture", with the stored texture it shows below it.
#pragma once

#include "common/child_list_item.h"

namespace JEditor {

class FrameTextureItem : public ChildListItem {
 public:
  explicit FrameTextureItem(const J::Concept& concept);
  explicit FrameTextureItem(const J::Object& object);
  ~FrameTextureItem() override;
};

}  // namespace JEditor
