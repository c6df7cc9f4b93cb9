/*
 * Presents a region as a row of the object tree and leaves the actions to the helper of the base
 * class; without a helper, Return and the context menu do nothing.
 */
#include "region/region_item.h"

#include <QtWidgets/QMenu>

#include "region/region_builder.h"

namespace JEditor {

namespace {

constexpr unsigned int kRegionEntries = JObjectHelper::kProperties | JObjectHelper::kDuplicate | JObjectHelper::kDelete;

}  // namespace

RegionItem::RegionItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
RegionItem::RegionItem(const J::Object& object) : JObjectItemImpl(object) {}
RegionItem::~RegionItem() = default;

QString RegionItem::typeText() { return QStringLiteral("Region"); }

// The icon is the builder's shared one; the cast only meets the signature, so the pixmap must not
// be altered through it.
QPixmap* RegionItem::pixmap() { return const_cast<QPixmap*>(RegionBuilder::instance().pixmap()); }

void RegionItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> RegionItem::contextMenu(QMenu* menu) {
  if (!helper()) return Utils::Ref<RefHolder>();
  const Utils::Ref<RefHolder> holder = helper()->contextMenu(menu);
  // The separator is added only when entries stand above it, so the menu never begins with one.
  if (!menu->isEmpty()) menu->addSeparator();
  helper()->addStandardMenuItems(menu, kRegionEntries, 0);
  return holder;
}

}  // namespace JEditor
