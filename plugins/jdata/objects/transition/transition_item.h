// The tree row of a transition: labelled "Transition" with the transition builder's icon, the geometries it
// switches between below it, Return opening its properties, and a context menu of "Properties" and
// "Relocate".
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class TransitionItem : public JObjectItemImpl {
 public:
  explicit TransitionItem(const J::Concept& concept);
  explicit TransitionItem(const J::Object& object);
  ~TransitionItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  void populate() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
