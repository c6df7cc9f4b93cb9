// Where a new group goes when it is made at a point picked in the 3-D screen, and what it is called: at the
// pick point, halfway between the camera and it, or at a typed distance straight ahead of the camera, with
// the zone it belongs in. Each function runs its modal dialog over the main window and writes every
// out-argument only when the user confirmed with OK.
#pragma once

#include <QtCore/QString>

#include "jejwidgets/export.h"
#include "jmaths/vec.h"
#include "jserver/camera_layer.h"
#include "jserver/database.h"
#include "jserver/geom.h"
#include "jserver/group.h"
#include "jserver/zone.h"
#include "jutils/vector.h"

namespace JEditor {

class JObjectItemBuilder;

// The position is relative to the zone's root group. The camera group's position and orientation stand for
// the camera.
JEJWIDGETS_API bool GetGroupPreRequisites(const J::RayInfo& pick, const J::Group& cameraGroup,
                                          Maths::Vec3<float>& position, QString& name, J::Database& database,
                                          J::Zone& zone);
// The same for a group that carries a new instance, named by `builder`'s class, of a geometry of one of the
// classes of `geomBuilders`.
JEJWIDGETS_API bool GetGroupInstPreRequisites(JObjectItemBuilder* builder,
                                              const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                                              const J::RayInfo& pick, const J::Group& cameraGroup,
                                              Maths::Vec3<float>& position, QString& groupName,
                                              QString& instanceName, J::Geom& geom, J::Database& database,
                                              J::Zone& zone);

}  // namespace JEditor
