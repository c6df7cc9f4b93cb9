// The tree row of an fx instance: an instance base labelled "FxInstance" with the fx instance builder's icon,
// its fx source below it, duplicated and deleted from the tree.
#pragma once

#include "instance/instance_item_base.h"

namespace JEditor {

class FXInstanceItem : public InstanceItemBase {
  Q_OBJECT

 public:
  explicit FXInstanceItem(const J::Concept& concept);
  explicit FXInstanceItem(const J::Object& object);
  ~FXInstanceItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool isCreatable() override;
};

}  // namespace JEditor
