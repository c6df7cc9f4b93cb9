#include <cstring>
#include <vector>

#include "jserver/bitmap.h"
#include "jserver/clip.h"
#include "jserver/texture.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_media.h"

namespace JServerHelpers {

namespace {

// A level of a texture and the image clip that its bitmap lies over.
struct ListedLevel {
  unsigned int level;
  J::Clip clip;

  bool operator==(const ListedLevel& other) const { return level == other.level && clip == other.clip; }
};

// The levels whose bitmaps lie over image clips that exist, from level 0 up.
std::vector<ListedLevel> listedLevels(const J::Texture& texture) {
  std::vector<ListedLevel> listed;
  const unsigned int levels = texture.levels();
  for (unsigned int level = 0; level < levels; ++level) {
    const J::Bitmap bitmap = texture.level(level);
    if (!bitmap.valid()) continue;
    const J::Text clipName = bitmap.clipName();
    if (clipName.size() == 0) continue;
    const J::Clip clip = J::Clip::find(clipName, "image");
    if (clip.valid()) listed.push_back({level, clip});
  }
  return listed;
}

// Each level's bitmap under its clip's name. A bitmap of that name that lies over the clip is kept, since
// other textures may hold it as their level and it reads the clip's bytes as they are now; one of that name
// over another clip is made anew over this one.
void buildLevels(J::Texture& texture, const std::vector<ListedLevel>& levels, const J::Database& database) {
  for (const ListedLevel& entry : levels) {
    const J::Text name = entry.clip.name();
    J::Bitmap bitmap = J::Bitmap::find(name);
    if (bitmap.valid() && std::strcmp(bitmap.clipName(), name) != 0) {
      bitmap.destroy();
      bitmap = J::Bitmap();
    }
    if (!bitmap.valid()) bitmap = J::Bitmap::create(name, entry.clip, database);
    texture.setLevel(entry.level, bitmap);
  }
}

}  // namespace

TextureHandler::TextureHandler() { JXmlRegistrar::instance()->registerHandler(this); }

TextureHandler::~TextureHandler() = default;

// A texture whose level count or listed levels differ from the element's is made again. A texture that
// cannot be made (no level count, or too many) fails with kJmlObjectNotMade.
int TextureHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                           XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::Texture texture = J::Texture::cast(object);
  unsigned int levelCount = 0;
  std::vector<ListedLevel> levels;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "levels") {
      child.getElement(levelCount);
    } else if (childName == "level") {
      unsigned int mip = 0;
      const bool hasMip = readChildUnsigned(child, "mip", mip);
      const J::Clip clip = J::Clip::cast(unpacker.readReference(child.findChildElement("clipRef")));
      if (hasMip && clip.valid()) levels.push_back({mip, clip});
    }
  }
  if (texture.valid() && (texture.levels() != levelCount || listedLevels(texture) != levels)) {
    texture.destroy();
    texture = J::Texture();
  }
  if (!texture.valid()) {
    texture = J::Texture::create(name, levelCount, database);
    if (!texture.valid()) return static_cast<int>(kJmlObjectNotMade);
    object = texture;
  }
  buildLevels(texture, levels, database);
  return 0;
}

int TextureHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Texture texture = J::Texture::cast(object);
  const std::vector<ListedLevel> levels = listedLevels(texture);
  if (packer.packReferenced()) {
    for (const ListedLevel& entry : levels) packer.pack(entry.clip);
  }
  if (!packer.shouldPack(texture)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(texture, *this);
  element.addElement("levels", texture.levels());
  for (const ListedLevel& entry : levels) {
    XmlWrap::XmlNode level = element.addElement("level");
    level.addElement("mip", entry.level);
    packer.addReference(level, entry.clip, "clipRef");
  }
  return 0;
}

FrameTextureHandler::FrameTextureHandler() { JXmlRegistrar::instance()->registerHandler(this); }

FrameTextureHandler::~FrameTextureHandler() = default;

int FrameTextureHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                                XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::FrameTexture frame = J::FrameTexture::cast(object);
  J::Texture texture = frame.texture();
  unsigned int rows = frame.valid() ? frame.rows() : 1;
  unsigned int columns = frame.valid() ? frame.columns() : 1;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "textureRef") {
      texture = J::Texture::cast(unpacker.readReference(child));
      if (frame.valid() && texture != frame.texture()) frame.setTexture(texture);
    } else if (childName == "rows") {
      child.getElement(rows);
      if (frame.valid() && rows != frame.rows()) frame.setRows(rows);
    } else if (childName == "columns") {
      child.getElement(columns);
      if (frame.valid() && columns != frame.columns()) frame.setColumns(columns);
    }
  }
  if (!frame.valid() && texture.valid()) {
    frame = J::FrameTexture::create(name, texture, rows, columns, database);
    if (frame.valid()) object = frame;
  }
  return 0;
}

int FrameTextureHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::FrameTexture frame = J::FrameTexture::cast(object);
  const J::Texture texture = frame.texture();
  if (packer.packReferenced() && texture.valid()) packer.packTexture(texture);
  if (!packer.shouldPack(frame)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(frame, *this);
  packer.addReference(element, texture, "textureRef");
  element.addElement("rows", frame.rows());
  element.addElement("columns", frame.columns());
  return 0;
}

}  // namespace JServerHelpers
