/*
 * Gives a texture its tree row; opening the row passes the concepts that the texture builder lists
 * for its object to the item's helper, and without a helper nothing is filled in.
 */
#include "texture/texture_item.h"

#include "texture/texture_builder.h"

namespace JEditor {

TextureItem::TextureItem(const J::Concept& concept) : JObjectItemImpl(concept) {}
TextureItem::TextureItem(const J::Object& object) : JObjectItemImpl(object) {}
TextureItem::~TextureItem() = default;

QString TextureItem::typeText() { return QStringLiteral("Texture"); }
QPixmap* TextureItem::pixmap() { return const_cast<QPixmap*>(TextureBuilder::instance().pixmap()); }
bool TextureItem::expandable() { return true; }

void TextureItem::populate() {
  if (helper()) helper()->populate(TextureBuilder::instance().children(object()));
}

}  // namespace JEditor
