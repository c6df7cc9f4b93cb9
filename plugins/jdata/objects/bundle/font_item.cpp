/*
 * Gives a font's row its text and icon and fills it with the children that the font builder lists.
 */
#include "bundle/font_item.h"

#include "bundle/font_builder.h"

namespace JEditor {

FontItem::FontItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
FontItem::~FontItem() = default;

QString FontItem::typeText() { return QStringLiteral("Font"); }
QPixmap* FontItem::pixmap() { return const_cast<QPixmap*>(FontBuilder::instance().pixmap()); }

// Answered without asking the engine, so a font without a stored shader also counts as expandable
// and opens onto nothing.
bool FontItem::expandable() { return true; }

void FontItem::populate() {
  // Without a helper nothing is filled.
  if (helper()) helper()->populate(FontBuilder::instance().children(object()));
}

}  // namespace JEditor
