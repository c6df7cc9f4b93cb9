// The tree row of a sound instance: an instance base labelled "SoundInstance" with the sound-instance
// builder's icon, created, duplicated and deleted from the tree.
#pragma once

#include "instance/instance_item_base.h"

namespace JEditor {

class SoundInstanceItem : public InstanceItemBase {
  Q_OBJECT

 public:
  explicit SoundInstanceItem(const J::Concept& concept);
  explicit SoundInstanceItem(const J::Object& object);
  ~SoundInstanceItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool isCreatable() override;
};

}  // namespace JEditor
