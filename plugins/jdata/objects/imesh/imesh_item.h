// The tree row of an intersection mesh: labelled "IntersectionMesh", with the stored shaders of its
// triangles below it.
#pragma once

#include "common/child_list_item.h"

namespace JEditor {

class IMeshItem : public ChildListItem {
 public:
  explicit IMeshItem(const J::Concept& concept);
  explicit IMeshItem(const J::Object& object);
  ~IMeshItem() override;
};

}  // namespace JEditor
