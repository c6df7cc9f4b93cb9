// The tree row of a particle class: labelled "FxClassParticle" with the particle builder's icon; its texture
// below it and its menu as every fx class's.
#pragma once

#include "fx_class/fxc_item.h"

namespace JEditor {

class FXCPItem : public FXCItem {
 public:
  explicit FXCPItem(const J::Concept& concept);
  explicit FXCPItem(const J::Object& object);
  ~FXCPItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
};

}  // namespace JEditor
