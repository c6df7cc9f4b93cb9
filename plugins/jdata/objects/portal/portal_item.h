// The tree row of a portal: labelled "Portal" with the portal builder's icon, Return opening its properties,
// and a context menu of "Properties" and "Relocate" only (portals come from the exporters: the tree neither
// duplicates nor deletes them).
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class PortalItem : public JObjectItemImpl {
 public:
  explicit PortalItem(const J::Concept& concept);
  explicit PortalItem(const J::Object& object);
  ~PortalItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
