// The tree row of a simple sound: the stored audio clip of its sample and then its stored audio effect below
// it, Return opening its properties, and the standard entries of its context menu.
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class SimpleSoundItem : public JObjectItemImpl {
 public:
  explicit SimpleSoundItem(const J::Concept& concept);
  explicit SimpleSoundItem(const J::Object& object);
  ~SimpleSoundItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  void populate() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
