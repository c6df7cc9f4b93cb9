// The tree row of an environment: its sky box, audio effect and ambient sound below it, Return opening its
// properties, and a context menu of the menu-item builders' entries and the standard entries with "Create ".
#pragma once

#include <QtCore/QObject>

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class EnvItem : public QObject, public JObjectItemImpl {
  Q_OBJECT

 public:
  explicit EnvItem(const J::Concept& concept);
  explicit EnvItem(const J::Object& object);
  ~EnvItem() override;

  QString typeText() override;
  QPixmap* pixmap() override;
  bool expandable() override;
  void populate() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;
};

}  // namespace JEditor
