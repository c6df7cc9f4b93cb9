// The tree row of a cluster: it lists the cluster's root transforms, keeping the rows of those still there;
// its menu holds only the properties and relocation of a geometry asset.
#pragma once

#include "jejwidgets/j_object_item_impl.h"
#include "jserver/cluster.h"

namespace JEditor {

class ClusterItem : public JObjectItemImpl {
 public:
  explicit ClusterItem(const J::Concept& concept);
  explicit ClusterItem(const J::Object& object);
  ~ClusterItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool expandable() override;
  void populate() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;

 private:
  J::Cluster cluster();
};

}  // namespace JEditor
