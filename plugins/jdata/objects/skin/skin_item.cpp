/*
 * Presents a skin as a tree row, taking icon and children from the one SkinBuilder and leaving the
 * tree work to helper().
 */
#include "skin/skin_item.h"

#include "common/properties_menu.h"
#include "skin/skin_builder.h"

namespace JEditor {

SkinItem::SkinItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
SkinItem::SkinItem(const J::Object& object) : JObjectItemImpl(object) {}
SkinItem::~SkinItem() = default;

QString SkinItem::typeText() { return QStringLiteral("Skin"); }

// Casts away const for the base signature only; the picture belongs to the builder and must stay
// unchanged.
QPixmap* SkinItem::pixmap() { return const_cast<QPixmap*>(SkinBuilder::instance()->pixmap()); }

void SkinItem::populate() {
  if (helper()) helper()->populate(SkinBuilder::instance()->children(object()));
}

bool SkinItem::expandable() { return true; }

void SkinItem::returnPressed() {
  if (helper()) helper()->showProperties();
}

Utils::Ref<RefHolder> SkinItem::contextMenu(QMenu* menu) { return propertiesMenu(helper(), menu); }

}  // namespace JEditor
