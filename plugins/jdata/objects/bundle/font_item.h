// The tree row of a font: it opens onto the font's shader, whose row the shader's builder makes.
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class FontItem : public JObjectItemImpl {
 public:
  explicit FontItem(const J::Concept& concept);
  ~FontItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool expandable() override;
  void populate() override;
};

}  // namespace JEditor
