/*
 * Takes the label, icon and children from the builder and leaves the row's actions to the helper.
 * Without a helper the row lists no children, opens no dialog and returns an empty holder.
 */
#include "common/child_list_item.h"

#include <QtWidgets/QMenu>

#include "jejwidgets/j_object_item_builder.h"
#include "jemanager/ref_holder.h"

namespace JEditor {

ChildListItem::ChildListItem(JObjectItemBuilder& builder, const J::Concept& concept)
    : JObjectItemImpl(concept), builder_(builder) {}
ChildListItem::ChildListItem(JObjectItemBuilder& builder, const J::Object& object)
    : JObjectItemImpl(object), builder_(builder) {}
ChildListItem::~ChildListItem() = default;

QString ChildListItem::typeText() { return builder_.label(); }
QPixmap* ChildListItem::pixmap() { return const_cast<QPixmap*>(builder_.pixmap()); }

void ChildListItem::populate() {
  if (helper()) helper()->populate(builder_.children(object()));
}

// Answers without asking the builder, so a row whose builder lists no children can still be
// opened.
bool ChildListItem::expandable() { return true; }

void ChildListItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> ChildListItem::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // The separator is added only below existing entries, so "Properties" never starts the menu with
  // a line above it.
  if (!menu->isEmpty()) menu->addSeparator();
  helper()->addStandardMenuItems(menu, JObjectHelper::kProperties, 0);
  return holder;
}

}  // namespace JEditor
