/*
 * Moves a clip's MIME type, size and bytes between an element and the engine. Reading collects all
 * three before it touches the clip, because they may come in any order and must agree with each
 * other. Only then is the clip reused or made anew, overwritten from offset 0 and cut to its size.
 * Writing streams the bytes into the element through a callback.
 */
#include <memory>

#include "jserver/clip.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "xml_bytes_element.h"
#include "xml_log.h"
#include "xml_media.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmlclip";

}  // namespace

ClipHandler::ClipHandler() { JXmlRegistrar::instance()->registerHandler(this); }

ClipHandler::~ClipHandler() = default;

// An empty "data" with a "size" of 0 makes an empty clip.
int ClipHandler::unpack(JXmlUnpacker&, J::Object& object, const J::Database& database, XmlWrap::XmlNode& element,
                        const char* name, unsigned int, unsigned int) {
  J::Clip clip = J::Clip::cast(object);
  Utils::String mimeType;
  unsigned int size = 0;
  std::unique_ptr<unsigned char[]> bytes;
  unsigned int count = 0;
  bool decoded = false;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "mimeType") {
      child.getElement(mimeType);
    } else if (childName == "size") {
      child.getElement(size);
    } else if (childName == "data") {
      unsigned char* data = nullptr;
      decoded = child.getElement(&data, count);
      // The decoded array is owned from here on, so every return frees it, and a second "data"
      // child frees the array of the first.
      bytes.reset(data);
    }
  }
  // A "size" of 10 with data that decodes to 9 bytes is refused here, while an existing clip still
  // has its old contents.
  if (!decoded || count != size) {
    JSH_XML_ERROR(kSourceFile, "Error reading Clip '%s' data.", name);
    return static_cast<int>(kJmlObjectNotMade);
  }
  // The MIME type is passed only at creation, so a clip of another type is destroyed and replaced
  // under the given name.
  if (!clip.valid() || clip.mimeType() != mimeType) {
    if (clip.valid()) clip.destroy();
    clip = J::Clip::create(name, mimeType, database);
    if (!clip.valid()) return static_cast<int>(kJmlObjectNotMade);
  }
  object = clip;
  unsigned int written = 0;
  // For size 0 the write is skipped and `written` stays 0, which equals the size and raises no
  // error.
  if (size != 0) clip.write(0, bytes.get(), size, written);
  if (written != size) {
    JSH_XML_ERROR(kSourceFile, "Error writing Clip '%s' data. Size %u write size %u", name, size, written);
  }
  // Writing does not shorten a clip: one of 100 bytes overwritten with 40 still has its old tail
  // until this cut.
  clip.truncate(size);
  return 0;
}

int ClipHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Clip clip = J::Clip::cast(object);
  if (!packer.shouldPack(clip)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(clip, *this);
  element.addElement("mimeType", static_cast<const char*>(clip.mimeType()));
  // The size is taken once and used for both children, so the decoded data has the stated length
  // even after a short read, as unpack() demands.
  const unsigned int size = clip.size();
  element.addElement("size", size);
  // Read piece by piece; what a short read leaves is zero, as before.
  unsigned int read = 0;
  XmlWrap::addBytesElement(
      element, "data", size,
      [&](unsigned int offset, unsigned char* buffer, unsigned int count) {
        unsigned int done = 0;
        clip.read(offset, buffer, count, done);
        return done;
      },
      read);
  if (read != size) JSH_XML_ERROR(kSourceFile, "Size error packing clip '%s'", static_cast<const char*>(clip.name()));
  return 0;
}

}  // namespace JServerHelpers
