/*
 * Presents an environment as a tree row, taking its icon and children from the shared builder and
 * leaving menus and the properties dialog to the helper. Each action that needs the helper does
 * nothing without one.
 */
#include "environment/env_item.h"

#include <QtWidgets/QMenu>

#include "environment/env_builder.h"
#include "jemanager/ref_holder.h"

namespace JEditor {

namespace {

constexpr unsigned int kEnvironmentEntries =
    JObjectHelper::kProperties | JObjectHelper::kDuplicate | JObjectHelper::kDelete | JObjectHelper::kCreate;

}  // namespace

EnvItem::EnvItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
EnvItem::EnvItem(const J::Object& object) : JObjectItemImpl(object) {}
EnvItem::~EnvItem() = default;

QString EnvItem::typeText() { return QStringLiteral("Environment"); }

// The builder hands out a const pixmap while the row's interface wants a mutable pointer; callers
// must not alter it.
QPixmap* EnvItem::pixmap() { return const_cast<QPixmap*>(EnvBuilder::instance().pixmap()); }

bool EnvItem::expandable() { return true; }

void EnvItem::populate() {
  if (helper()) helper()->populate(EnvBuilder::instance().children(object()));
}

void EnvItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> EnvItem::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // Separates the standard entries only from entries that are already there, so the menu never
  // opens with a separator.
  if (!menu->isEmpty()) menu->addSeparator();
  helper()->addStandardMenuItems(menu, kEnvironmentEntries, 0);
  return holder;
}

}  // namespace JEditor
