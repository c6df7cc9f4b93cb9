// The handlers of a scene's structure and its simple bodies: zones, groups, instances, cameras, lights,
// level-of-detail holders, regions, portals, portal instances and cluster instances. Each reads its element
// into the engine object, setting a value only where it differs, and writes the object after what it refers
// to; zones and groups then write what they hold. Each registers itself when it is built.
#pragma once

#include "xml_object_handler.h"

namespace JServerHelpers {

// A version 1.0 zone implies the environment of its name, which its fog and sky box children fill.
JSH_OBJECT_HANDLER(ZoneHandler, "Zone", 1, 1)
JSH_OBJECT_HANDLER(InstanceHandler, "Instance", 1, 2)
JSH_OBJECT_HANDLER(CameraHandler, "Camera", 1, 1)
JSH_OBJECT_HANDLER(LightHandler, "Light", 1, 0)
JSH_OBJECT_HANDLER(LodholderHandler, "LodHolder", 1, 0)
// A zone's root group has no element: its zone makes it.
JSH_OBJECT_HANDLER(GroupHandler, "Group", 1, 0)
JSH_OBJECT_HANDLER(RegionHandler, "Region", 1, 0)
JSH_OBJECT_HANDLER(PortalHandler, "Portal", 1, 0)
// Neighbours are linked both ways from whichever side is read second.
JSH_OBJECT_HANDLER(PortalInstanceHandler, "PortalInstance", 1, 0)
JSH_OBJECT_HANDLER(ClusterInstanceHandler, "ClusterInstance", 1, 0)

}  // namespace JServerHelpers
