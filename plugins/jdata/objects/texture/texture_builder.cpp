/*
 * Connects textures to the editor: the constructor registers the builder, which then supplies the
 * rows, the icon and a warehouse of its own. The rows' children are not stored anywhere but worked
 * out on each request, from the texture's levels to their bitmaps and from there by name to image
 * clips.
 */
#include "texture/texture_builder.h"

#include "common/class_icon.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_data.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/plugin_tool.h"
#include "jserver/clip.h"
#include "jserver/texture.h"
#include "texture/texture_item.h"
#include "texture/texture_warehouse.h"

namespace JEditor {

namespace {

// A texture: a chequered tile.
const char* const kTextureXpm[] = {
    "16 16 3 1",        "  c #C04020",      ". c #F0D070",      "+ c #303030",      "++++++++++++++++",
    "+    ....    ..+", "+    ....    ..+", "+    ....    ..+", "+....    ....  +", "+....    ....  +",
    "+....    ....  +", "+    ....    ..+", "+    ....    ..+", "+    ....    ..+", "+....    ....  +",
    "+....    ....  +", "+....    ....  +", "+    ....    ..+", "+    ....    ..+", "++++++++++++++++",
};

ClassIcon theTextureIcon(kTextureXpm);

}  // namespace

TextureBuilder::TextureBuilder() { registerWithEditor(this); }
TextureBuilder::~TextureBuilder() = default;

QString TextureBuilder::name() { return QStringLiteral("JtTexture"); }

Utils::Ref<TreeItem> TextureBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new TextureItem(concept));
}

Utils::Ref<TreeItem> TextureBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new TextureItem(object));
}

QString TextureBuilder::pluralLabel() { return QStringLiteral("Textures"); }
QString TextureBuilder::label() { return QStringLiteral("Texture"); }
const QPixmap* TextureBuilder::pixmap() { return theTextureIcon.pixmap(); }
bool TextureBuilder::isAsset() { return true; }
// The empty reference means there is no snapshot to read or write.
Utils::Ref<JObjectData> TextureBuilder::createData() { return Utils::Ref<JObjectData>(); }

Utils::Vector<J::Concept> TextureBuilder::children(const J::Object& object) {
  Utils::Vector<J::Concept> clips;
  BusyMark busy;
  const J::Texture texture = J::Texture::cast(object);
  if (!texture.valid()) return clips;
  JData* tool = getJData();
  const unsigned int levels = texture.levels();
  for (unsigned int level = 0; level < levels; ++level) {
    const J::Bitmap bitmap = texture.level(level);
    // An invalid bitmap gets an empty name, so the size test below skips it together with bitmaps
    // that have no clip.
    const J::Text clipName = bitmap.valid() ? bitmap.clipName() : J::Text();
    if (clipName.size() == 0) continue;
    const J::Clip clip = J::Clip::find(clipName, "image");
    // Without a tool nothing can be recognised as internal, so each clip found is listed. With
    // levels over clips a, none and b, the result is a, b.
    if (clip.valid() && !(tool && tool->isInternal(clip))) clips.add(J::Concept(clip));
  }
  return clips;
}

QString TextureBuilder::detailText(const J::Object&) { return QString(); }
unsigned int TextureBuilder::classType() { return J::Texture::classType(); }

Utils::Ref<TreeItem> TextureBuilder::createWarehouse() {
  // The warehouse is handed this builder itself, not a new one, as constructing another would
  // register it a second time.
  return Utils::Ref<TreeItem>(new TextureWarehouse(*this));
}

}  // namespace JEditor
