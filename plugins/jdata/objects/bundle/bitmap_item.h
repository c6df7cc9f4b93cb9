// The tree row of a bitmap: no children, no actions of its own.
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class BitmapItem : public QObject, public JObjectItemImpl {
  Q_OBJECT

 public:
  explicit BitmapItem(const J::Concept& concept);
  ~BitmapItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
};

}  // namespace JEditor
