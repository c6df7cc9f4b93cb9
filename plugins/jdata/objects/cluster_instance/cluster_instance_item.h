// The tree row of a cluster instance: an instance base labelled "ClusterInstance" with its builder's icon,
// created, duplicated and deleted from the tree; its cluster's row below it lists the transforms to mark.
#pragma once

#include "instance/instance_item_base.h"

namespace JEditor {

class ClusterInstanceItem : public InstanceItemBase {
  Q_OBJECT

 public:
  explicit ClusterInstanceItem(const J::Concept& concept);
  explicit ClusterInstanceItem(const J::Object& object);
  ~ClusterInstanceItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool isCreatable() override;
};

}  // namespace JEditor
