// The tree row of an audio effect: a leaf, Return opening its properties, and the standard entries of its
// context menu.
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class AudioEffectItem : public JObjectItemImpl {
 public:
  explicit AudioEffectItem(const J::Concept& concept);
  explicit AudioEffectItem(const J::Object& object);
  ~AudioEffectItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  void populate() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
