// The tree row base of every fx source: the fx class sequence it emits as its one child, always offered for
// opening, Return opening its properties, and the context menu of an fx object with all four standard entry
// groups. The concrete source's row gives the type text and the icon.
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class FXSItem : public JObjectItemImpl {
 public:
  explicit FXSItem(const J::Concept& concept);
  explicit FXSItem(const J::Object& object);
  ~FXSItem() override;

  // The sequence's row when the sequence is stored; none otherwise.
  void populate() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
