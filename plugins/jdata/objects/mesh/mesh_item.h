// The tree row of a mesh: labelled "Mesh", with the stored shaders of its triangles below it.
#pragma once

#include "common/child_list_item.h"

namespace JEditor {

class MeshItem : public ChildListItem {
 public:
  explicit MeshItem(const J::Concept& concept);
  explicit MeshItem(const J::Object& object);
  ~MeshItem() override;
};

}  // namespace JEditor
