// The tree row base of every fx class: the class's texture as its one child, always offered for opening,
// Return opening its properties, and the fx objects' context menu. The concrete class's row gives the type
// text and the icon.
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class FXCItem : public JObjectItemImpl {
 public:
  explicit FXCItem(const J::Concept& concept);
  explicit FXCItem(const J::Object& object);
  ~FXCItem() override;

  // The texture's row when the texture is stored; none otherwise.
  void populate() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
