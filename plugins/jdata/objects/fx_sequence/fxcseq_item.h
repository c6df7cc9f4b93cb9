// The tree row of an fx class sequence: labelled "FxClassSequence" with the sequence builder's icon, the
// classes it uses below it (each once), Return opening its properties, and the fx objects' context menu.
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class FXCSeqItem : public JObjectItemImpl {
 public:
  explicit FXCSeqItem(const J::Concept& concept);
  explicit FXCSeqItem(const J::Object& object);
  ~FXCSeqItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  void populate() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
