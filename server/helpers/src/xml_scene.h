// The handlers of a scene's structure and its simple bodies: zones, groups, instances, cameras, lights,
// level-of-detail holders, regions, portals, portal instances and cluster instances. Each reads its element into the engine object,
// setting a value only where it differs, and writes the object after what it refers to; zones and groups
// then write what they hold. Each registers itself when it is built.
#pragma once

#include "jserverhelpers/xml_handler.h"

namespace JServerHelpers {

#define JSH_SCENE_HANDLER(Handler, type, major, minor)                                                         \
  class Handler : public JXmlObjectHandlerImpl {                                                             \
   public:                                                                                                   \
    Handler();                                                                                               \
    ~Handler() override;                                                                                     \
    Utils::String typeName() const override { return type; }                                                 \
    unsigned int majorVersion() const override { return major; }                                             \
    unsigned int minorVersion() const override { return minor; }                                             \
    int unpack(JXmlUnpacker& unpacker, J::Object& object, const J::Database& database, XmlWrap::XmlNode& element, \
               const char* name, unsigned int majorVersion, unsigned int minorVersion) override;             \
    int pack(JXmlPacker& packer, const J::Object& object) override;                                          \
  };

// A version 1.0 zone implies the environment of its name, which its fog and sky box children fill.
JSH_SCENE_HANDLER(ZoneHandler, "Zone", 1, 1)
JSH_SCENE_HANDLER(InstanceHandler, "Instance", 1, 2)
JSH_SCENE_HANDLER(CameraHandler, "Camera", 1, 1)
JSH_SCENE_HANDLER(LightHandler, "Light", 1, 0)
JSH_SCENE_HANDLER(LodholderHandler, "LodHolder", 1, 0)
// A zone's root group has no element: its zone makes it.
JSH_SCENE_HANDLER(GroupHandler, "Group", 1, 0)
JSH_SCENE_HANDLER(RegionHandler, "Region", 1, 0)
JSH_SCENE_HANDLER(PortalHandler, "Portal", 1, 0)
// Neighbours are linked both ways from whichever side is read second.
JSH_SCENE_HANDLER(PortalInstanceHandler, "PortalInstance", 1, 0)
JSH_SCENE_HANDLER(ClusterInstanceHandler, "ClusterInstance", 1, 0)

#undef JSH_SCENE_HANDLER

}  // namespace JServerHelpers
