// The tree row of a plain instance: an instance base labelled "Instance" with the instance builder's icon,
// created, duplicated and deleted from the tree.
#pragma once

#include "instance/instance_item_base.h"

namespace JEditor {

class InstanceItem : public InstanceItemBase {
  Q_OBJECT

 public:
  explicit InstanceItem(const J::Concept& concept);
  explicit InstanceItem(const J::Object& object);
  ~InstanceItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool isCreatable() override;
};

}  // namespace JEditor
