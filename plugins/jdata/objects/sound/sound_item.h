// The tree row of a sound: the stored clips of its samples and then its audio-effect override below it,
// Return opening its properties, and the standard entries of its context menu.
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class SoundItem : public JObjectItemImpl {
 public:
  explicit SoundItem(const J::Concept& concept);
  explicit SoundItem(const J::Object& object);
  ~SoundItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  void populate() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
