// The tree row of a skin: labelled "Skin" with the skin builder's icon, the stored shaders of its triangles
// below it, Return opening its properties, and a context menu of "Properties" and "Relocate".
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class SkinItem : public JObjectItemImpl {
 public:
  explicit SkinItem(const J::Concept& concept);
  explicit SkinItem(const J::Object& object);
  ~SkinItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  void populate() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
