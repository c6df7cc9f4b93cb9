/*
 * Reads and writes cameras in an order set by the fact that a camera can only be created in a
 * known group. Reading first goes through all children, taking the group and the flags from
 * "Instance" and putting the clip distances and the frustum aside. It then keeps, replaces or
 * creates the camera, and only after that applies the flags and the values put aside. Writing
 * sends the parts the camera depends on ahead of the camera's own element.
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

const char kSourceFile[] = "server/helpers/xmlcamera";

// The children read once the camera exists, each starting from the camera's own value.
struct CameraChildren {
  std::vector<XmlWrap::XmlNode> nodes;

  void apply(J::Camera& camera) const {
    // The nodes are applied in document order against the camera's current value, so of two
    // children with one name the later one decides.
    for (const XmlWrap::XmlNode& child : nodes) {
      const Utils::String name = child.getName();
      if (name == "farClip") {
        applyFloat(child, camera, &J::Camera::farClip, &J::Camera::setFarClip);
      } else if (name == "frontClip") {
        applyFloat(child, camera, &J::Camera::frontClip, &J::Camera::setFrontClip);
      } else {
        // This branch takes every other name as the frustum, which holds because unpack() stores
        // nodes of just three names.
        Maths::Box2<float> screen = camera.frustumScreen();
        readBox2(child, screen);
        if (differs(camera.frustumScreen(), screen)) camera.setFrustumScreen(screen);
      }
    }
  }
};

}  // namespace

CameraHandler::CameraHandler() { JXmlRegistrar::instance()->registerHandler(this); }

CameraHandler::~CameraHandler() = default;

int CameraHandler::unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database,
                          XmlWrap::XmlNode& element, const char* name, unsigned int, unsigned int) {
  J::Group group;
  PartFlags flags;
  CameraChildren later;
  for (XmlWrap::XmlNodeIterator children(element); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    const Utils::String childName = child.getName();
    if (childName == "Instance") {
      J::Geom geom;
      Utils::String geomType;
      readInstancePart(unpacker, child, group, geom, geomType, flags);
    } else if (childName == "farClip" || childName == "frontClip" || childName == "frustumScreen") {
      later.nodes.push_back(child);
    }
  }
  J::Camera camera = J::Camera::cast(object);
  // The group is given only at creation, so an existing camera in another group is destroyed and
  // made again instead of being moved.
  if (camera.valid() && group != camera.group()) {
    camera.destroy();
    camera = J::Camera();
  }
  if (!camera.valid()) {
    // Clearing the handle first means that the failures below do not leave the caller holding the
    // camera destroyed above.
    object = J::Object();
    if (!group.valid()) {
      JSH_XML_ERROR(kSourceFile, "Can't create Camera - invalid Group");
      return objectNotMade();
    }
    camera = J::Camera::create(name, group, database);
    if (!camera.valid()) return objectNotMade();
  }
  object = camera;
  applyPartFlags(flags, camera);
  later.apply(camera);
  return 0;
}

int CameraHandler::pack(JXmlPacker& packer, const J::Object& object) {
  const J::Camera camera = J::Camera::cast(object);
  // The dependencies are offered to the packer even when the camera itself turns out not to need
  // packing.
  packInstancePartDependencies(packer, camera);
  if (packer.shouldPack(camera)) {
    XmlWrap::XmlNode element = packer.addObjectElement(camera, *this);
    addNestedInstancePart(packer, camera, element);
    addBox2(element, "frustumScreen", camera.frustumScreen());
    element.addElement("frontClip", camera.frontClip());
    element.addElement("farClip", camera.farClip());
  }
  return 0;
}

}  // namespace JServerHelpers
