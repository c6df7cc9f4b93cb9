// The tree row of a light: labelled "Light" with the light builder's icon, Return opening its properties, and
// a context menu of the menu-item builders' entries and the standard "Properties", "Duplicate" and "Delete".
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class LightItem : public JObjectItemImpl {
 public:
  explicit LightItem(const J::Concept& concept);
  explicit LightItem(const J::Object& object);
  ~LightItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
