// The tree row of a level-of-detail holder: labelled "LodHolder" with the holder builder's icon, its stored
// level geometries below it, Return opening its properties, and a context menu of "Properties" and
// "Relocate".
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class LodHolderItem : public JObjectItemImpl {
 public:
  explicit LodHolderItem(const J::Concept& concept);
  explicit LodHolderItem(const J::Object& object);
  ~LodHolderItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  void populate() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
