// The tree row of an asset whose children are the objects its builder lists (a mesh's shaders, a shader's
// maps, a frame texture's texture): it is labelled and drawn as its builder says, always offers to open, opens
// its properties on Return, and its menu holds the menu-item builders' entries and "Properties".
#pragma once

#include "jejwidgets/j_object_item_impl.h"

namespace JEditor {

class JObjectItemBuilder;

class ChildListItem : public JObjectItemImpl {
 public:
  ChildListItem(JObjectItemBuilder& builder, const J::Concept& concept);
  ChildListItem(JObjectItemBuilder& builder, const J::Object& object);
  ~ChildListItem() override;

  // The builder's label and icon.
  QString typeText() override;
  QPixmap* pixmap() override;
  void populate() override;
  bool expandable() override;
  void returnPressed() override;
  Utils::Ref<RefHolder> contextMenu(QMenu* menu) override;

 private:
  JObjectItemBuilder& builder_;
};

}  // namespace JEditor
