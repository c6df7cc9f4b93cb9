// The standard entries of an object row's context menu, in this order: "Properties" and a separator (mask bit
// 1), "Delete" (4), "Duplicate" (2), "Relocate" always (disabled by bit 16), then the creation entries (8):
// one per object-item builder that creates objects under the object's class and one per child-item builder
// that accepts it. An entry whose bit is in the disabled mask is disabled; a read-only file disables every
// entry but "Properties"; "Duplicate" needs a builder that creates objects; "Delete" and "Relocate" of an object
// made by the 3ds Max or Maya exporter need the exporter-integration setting "AllowDelete".
#pragma once

#include "jserver/object.h"

class QMenu;

namespace JEditor {

void addStandardMenuItems(QMenu* menu, const J::Object& object, unsigned int mask, unsigned int disabled);

}  // namespace JEditor
