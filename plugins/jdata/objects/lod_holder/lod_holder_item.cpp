/*
 * Puts a holder into the tree by passing the work on: icon and children come from
 * LodHolderBuilder, while the item's helper fills the rows and opens the dialog.
 */
#include "lod_holder/lod_holder_item.h"

#include "common/properties_menu.h"
#include "lod_holder/lod_holder_builder.h"

namespace JEditor {

LodHolderItem::LodHolderItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
LodHolderItem::LodHolderItem(const J::Object& object) : JObjectItemImpl(object) {}
LodHolderItem::~LodHolderItem() = default;

QString LodHolderItem::typeText() { return QStringLiteral("LodHolder"); }

// Shared with the builder, so nothing may be changed through this non-const pointer.
QPixmap* LodHolderItem::pixmap() { return const_cast<QPixmap*>(LodHolderBuilder::instance()->pixmap()); }

void LodHolderItem::populate() {
  if (helper()) helper()->populate(LodHolderBuilder::instance()->children(object()));
}

// Answers without counting the levels, so even an empty holder is expandable.
bool LodHolderItem::expandable() { return true; }

void LodHolderItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> LodHolderItem::contextMenu(QMenu* menu) { return propertiesMenu(helper(), menu); }

}  // namespace JEditor
