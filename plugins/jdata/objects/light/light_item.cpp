/*
 * Gives a light's tree row its text, icon, Return key and context menu. The actions come from the
 * row's helper; without one, Return does nothing and the menu gets no entries.
 */
#include "light/light_item.h"

#include <QtWidgets/QMenu>

#include "jemanager/ref_holder.h"
#include "light/light_builder.h"

namespace JEditor {

namespace {

constexpr unsigned int kLightEntries = JObjectHelper::kProperties | JObjectHelper::kDuplicate | JObjectHelper::kDelete;

}  // namespace

LightItem::LightItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
LightItem::LightItem(const J::Object& object) : JObjectItemImpl(object) {}
LightItem::~LightItem() = default;

QString LightItem::typeText() { return QStringLiteral("Light"); }

// The return type is not const, so the const of the builder's icon is cast away; drawing into it
// would change the builder's own pixmap.
QPixmap* LightItem::pixmap() { return const_cast<QPixmap*>(LightBuilder::instance().pixmap()); }

void LightItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> LightItem::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // Keeps a separator from leading an otherwise empty menu.
  if (!menu->isEmpty()) menu->addSeparator();
  helper()->addStandardMenuItems(menu, kLightEntries, 0);
  return holder;
}

}  // namespace JEditor
