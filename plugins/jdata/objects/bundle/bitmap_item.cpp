/*
 * Gives a bitmap's row its type text and its icon.
 */
#include "bundle/bitmap_item.h"

#include "bundle/bitmap_builder.h"

namespace JEditor {

BitmapItem::BitmapItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
BitmapItem::~BitmapItem() = default;

QString BitmapItem::typeText() { return QStringLiteral("Bitmap"); }
// The builder's own pixmap, shared by the rows; the cast does not give leave to change it.
QPixmap* BitmapItem::pixmap() { return const_cast<QPixmap*>(BitmapBuilder::instance().pixmap()); }

}  // namespace JEditor
