// The tree row of an animation bundle: no children, no actions of its own.
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class AnimBundleItem : public JObjectItemImpl {
 public:
  explicit AnimBundleItem(const J::Concept& concept);
  ~AnimBundleItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
};

}  // namespace JEditor
