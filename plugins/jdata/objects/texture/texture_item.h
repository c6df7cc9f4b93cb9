// The tree row of a texture: it opens onto the image clips of its levels, which are clip rows.
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class TextureItem : public QObject, public JObjectItemImpl {
  Q_OBJECT

 public:
  explicit TextureItem(const J::Concept& concept);
  explicit TextureItem(const J::Object& object);
  ~TextureItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool expandable() override;
  void populate() override;
};

}  // namespace JEditor
