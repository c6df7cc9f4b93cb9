/*
 * Reads a holder of detail levels from its element and writes it back. Reading makes the holder if
 * there is none, applies the children in document order and leaves the flags for last. Writing
 * packs the geometries of the levels ahead of the holder's element, which then refers to them by
 * level number.
 */
#include "jserver/kinds.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_parts.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_log.h"
#include "xml_scene.h"

namespace JServerHelpers {

namespace {

const char kSourceFile[] = "server/helpers/xmllodholder";

// A "lod" child: its geometry set at its level unless the level holds it already. A "lod" without a
// position or a valid geometry is skipped.
void readLevel(JXmlUnpacker& unpacker, const XmlWrap::XmlNode& lod, J::LodHolder& holder, const char* name) {
  const J::Geom geom = J::Geom::cast(unpacker.readReference(lod.findChildElement("lodRef")));
  unsigned int level = 0;
  if (!geom.valid() || !lod.findChildElement("position").getElement(level)) return;
  // The bound comes first, so that lod() is asked only for a level the holder has. With a count of
  // 2, level 1 is compared with its geometry, while level 2 goes straight to addLod().
  if (level < holder.lodCount() && holder.lod(level) == geom) return;
  // A level that addLod() refuses is logged and left out; the rest of the element is still read.
  if (holder.addLod(level, geom) != 0) {
    JSH_XML_ERROR(kSourceFile, "Level %u out of range for LodHolder '%s'", level, name);
  }
}

}  // namespace

LodholderHandler::LodholderHandler() { JXmlRegistrar::instance()->registerHandler(this); }

LodholderHandler::~LodholderHandler() = default;

int LodholderHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                             XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::LodHolder holder = J::LodHolder::cast(object);
  if (!object.valid()) {
    // Only a missing holder is made. An existing one keeps its range, transition time and levels
    // wherever the element does not mention them.
    holder = J::LodHolder::create(name, database);
    if (!holder.valid()) return objectNotMade();
    object = holder;
  }
  // Setting level 0 gives the holder that level's flags: the element's own flags apply after its levels.
  PartFlags flags;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "Geom") {
      const int result = readGeomPart(unpacker, child, flags);
      // Stops at once: children before this one have been applied, those after it are not read,
      // and no flags are set.
      if (result < 0) return result;
    } else if (childName == "range") {
      applyFloat(child, holder, &J::LodHolder::lodRange, &J::LodHolder::setLodRange);
    } else if (childName == "transitionTime") {
      applyFloat(child, holder, &J::LodHolder::lodTransitionTime, &J::LodHolder::setLodTransitionTime);
    } else if (childName == "lod") {
      readLevel(unpacker, child, holder, name);
    }
  }
  applyPartFlags(flags, holder);
  return 0;
}

int LodholderHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::LodHolder holder = J::LodHolder::cast(object);
  // This stands before shouldPack(), so the geometries are packed even when the holder itself is
  // not. Levels without a valid geometry are passed over.
  if (packer.packReferenced()) {
    for (unsigned int level = 0; level < holder.lodCount(); ++level) {
      if (holder.lod(level).valid()) packer.pack(holder.lod(level));
    }
  }
  if (!packer.shouldPack(holder)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(holder, *this);
  addGeomPart(packer, holder, element);
  element.addElement("range", holder.lodRange());
  element.addElement("transitionTime", holder.lodTransitionTime());
  for (unsigned int level = 0; level < holder.lodCount(); ++level) {
    XmlWrap::XmlNode lod = element.addElement("lod");
    // The level number is written out because readLevel() goes by it and not by the order of the
    // "lod" elements.
    lod.addElement("position", level);
    packer.addReference(lod, holder.lod(level), "lodRef");
  }
  return 0;
}

}  // namespace JServerHelpers
