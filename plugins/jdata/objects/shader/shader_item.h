// The tree row of a shader: labelled "Shader", with its stored maps below it.
#pragma once

#include "common/child_list_item.h"

namespace JEditor {

class ShaderItem : public ChildListItem {
 public:
  explicit ShaderItem(const J::Concept& concept);
  explicit ShaderItem(const J::Object& object);
  ~ShaderItem() override;
};

}  // namespace JEditor
