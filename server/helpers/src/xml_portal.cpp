/*
 * Reads and writes a portal: its Geom flags, its normal and its list of indexed corners. Reading
 * collects everything into local copies that start from the portal's present values, then applies
 * the flags and sets the polygon once, if it changed. Writing gives each corner its index, which
 * is what reading uses to place it.
 */
#include <vector>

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

const char kSourceFile[] = "server/helpers/xmlportal";

std::vector<Maths::Vec3f> verticesOf(const J::Portal& portal) {
  std::vector<Maths::Vec3f> vertices(portal.vertexCount());
  // getVertices returns how many corners it wrote, and the vector is cut to that number so that no
  // unfilled entry is taken for a corner.
  vertices.resize(portal.getVertices(vertices.data(), static_cast<unsigned int>(vertices.size())));
  return vertices;
}

unsigned int childCount(const XmlWrap::XmlNode& element, const char* name) {
  unsigned int count = 0;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    if (children.current().getName() == name) ++count;
  }
  return count;
}

// The corners of a "vertices" element, each at its index; reading stops at the first corner without an
// index or a position. A position's missing components are those of the portal's corner at that index.
// False for an index at or past the number of corners the list holds.
bool readVertices(const XmlWrap::XmlNode& list, const std::vector<Maths::Vec3f>& current,
                  std::vector<Maths::Vec3f>& vertices, unsigned int& badIndex) {
  // The number of vertex children bounds the indices, so the resize below can't grow the list past
  // what the element holds. With two vertex children, index 1 may come first: the list grows to
  // two and index 0 fills the front later. Index 2 is refused.
  const unsigned int corners = childCount(list, "vertex");
  vertices.clear();
  for (XmlWrap::XmlNodeIterator children(list); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode vertex = children.current();
    if (vertex.getName() != "vertex") continue;
    const XmlWrap::XmlNode index = vertex.findChildElement("index");
    const XmlWrap::XmlNode position = vertex.findChildElement("position");
    unsigned int at = 0;
    // Stopping here is not a failure: the function still returns true, and the corners placed so
    // far become the list.
    if (!index.valid() || !position.valid() || !index.getElement(at)) break;
    if (at >= corners) {
      badIndex = at;
      return false;
    }
    if (at >= vertices.size()) vertices.resize(at + 1);
    Maths::Vec3f value = at < current.size() ? current[at] : Maths::Vec3f(0, 0, 0);
    readVec3(position, value);
    // An index given twice keeps the later position.
    vertices[at] = value;
  }
  return true;
}

bool samePolygon(const J::Portal& portal, const std::vector<Maths::Vec3f>& vertices, const Maths::Vec3f& normal) {
  const std::vector<Maths::Vec3f> current = verticesOf(portal);
  // The sizes are compared first because the loop indexes both lists by the length of one. Corners
  // are compared place by place, so the same corners starting from another one count as a
  // different polygon.
  if (current.size() != vertices.size() || differs(portal.normal(), normal)) return false;
  for (size_t i = 0; i < vertices.size(); ++i) {
    if (differs(current[i], vertices[i])) return false;
  }
  return true;
}

}  // namespace

PortalHandler::PortalHandler() { JXmlRegistrar::instance()->registerHandler(this); }

PortalHandler::~PortalHandler() = default;

// A new portal is neither handed back nor tested: it records no creator package. A corner index out of its
// list leaves the portal as it was.
int PortalHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                          XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::Portal portal = object.valid() ? J::Portal::cast(object) : J::Portal::create(name, database);
  const std::vector<Maths::Vec3f> current = verticesOf(portal);
  // Starting from the present corners and normal means an element that lacks either child keeps
  // that value, and one that lacks both doesn't touch the polygon.
  std::vector<Maths::Vec3f> vertices = current;
  Maths::Vec3f normal = portal.normal();
  PartFlags flags;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "Geom") {
      // The flags are only gathered here and applied after the loop, so the return for a bad
      // corner index below comes before any of them reaches the portal.
      readGeomPart(unpacker, child, flags);
    } else if (childName == "normal") {
      readVec3(child, normal);
    } else if (childName == "vertices") {
      unsigned int badIndex = 0;
      if (!readVertices(child, current, vertices, badIndex)) {
        JSH_XML_ERROR(kSourceFile, "Vertex index %u out of range for Portal '%s'", badIndex, name);
        return objectNotMade();
      }
    }
  }
  applyPartFlags(flags, portal);
  if (!samePolygon(portal, vertices, normal)) {
    // Corners and normal go in through one call, so a change to either sends both.
    portal.setPolygon(static_cast<unsigned int>(vertices.size()), vertices.data(), normal);
  }
  return 0;
}

int PortalHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Portal portal = J::Portal::cast(object);
  if (!packer.shouldPack(portal)) return 0;
  XmlWrap::XmlNode element = packer.addObjectElement(portal, *this);
  addGeomPart(packer, portal, element);
  addVec3(element, "normal", portal.normal());
  XmlWrap::XmlNode list = element.addElement("vertices");
  const std::vector<Maths::Vec3f> vertices = verticesOf(portal);
  for (unsigned int i = 0; i < vertices.size(); ++i) {
    XmlWrap::XmlNode vertex = list.addElement("vertex");
    // The index counts from 0 in the portal's own corner order, which keeps each written index
    // below the number of vertex elements, as readVertices requires.
    vertex.addElement("index", i);
    addVec3(vertex, "position", vertices[i]);
  }
  return 0;
}

}  // namespace JServerHelpers
