// The tree row of an fx source cuboid: an fx source row labelled "FxSourceCuboid" with the cuboid builder's
// icon.
#pragma once

#include "fx_source/fxs_item.h"

namespace JEditor {

class FXSCItem : public FXSItem {
 public:
  explicit FXSCItem(const J::Concept& concept);
  explicit FXSCItem(const J::Object& object);
  ~FXSCItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
};

}  // namespace JEditor
