// The tree row of a region: Return opens its properties, and its context menu holds the menu-item builders'
// entries, then "Properties", "Delete", "Duplicate" and "Relocate".
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class RegionItem : public JObjectItemImpl {
 public:
  explicit RegionItem(const J::Concept& concept);
  explicit RegionItem(const J::Object& object);
  ~RegionItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
