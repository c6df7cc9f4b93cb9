/*
 * Reads and writes a region, which is a box with the flags of a Geom part. Unlike a portal, a
 * region takes each child as soon as it is read, because no later child can make the reading fail.
 */
#include "jserver/kinds.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_parts.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_apply.h"
#include "xml_scene.h"

namespace JServerHelpers {

RegionHandler::RegionHandler() { JXmlRegistrar::instance()->registerHandler(this); }

RegionHandler::~RegionHandler() = default;

// A new region is neither handed back nor tested: it records no creator package.
int RegionHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                          XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::Region region = object.valid() ? J::Region::cast(object)
                                    : J::Region::create(name, Maths::Box3f(0, 0, 0, 0, 0, 0), database);
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "Geom") {
      PartFlags flags;
      readGeomPart(unpacker, child, flags);
      applyPartFlags(flags, region);
    } else if (childName == "box") {
      // Reading starts from the region's present box, so whatever readBox3 leaves alone keeps its
      // value. The box is set only when the result differs.
      Maths::Box3f box = region.box();
      readBox3(child, box);
      if (differs(region.box(), box)) region.setBox(box);
    }
  }
  return 0;
}

int RegionHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Region region = J::Region::cast(object);
  if (!packer.shouldPack(region)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(region, *this);
  addGeomPart(packer, region, element);
  addBox3(element, "box", region.box());
  return 0;
}

}  // namespace JServerHelpers
