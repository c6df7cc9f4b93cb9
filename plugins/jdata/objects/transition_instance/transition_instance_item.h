// The tree row of a transition instance: an instance base labelled "TransitionInstance" with its builder's
// icon; transition instances are shown and edited only, never created, copied or deleted from the tree.
#pragma once

#include "instance/instance_item_base.h"

namespace JEditor {

class TransitionInstanceItem : public InstanceItemBase {
  Q_OBJECT

 public:
  explicit TransitionInstanceItem(const J::Concept& concept);
  explicit TransitionInstanceItem(const J::Object& object);
  ~TransitionInstanceItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool isCreatable() override;
};

}  // namespace JEditor
