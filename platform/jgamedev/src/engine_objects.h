// The engine objects that game texts name, found by name in the open databases among the kinds that may
// play each role, in a fixed order of kinds.
#pragma once

#include <string>

#include "jserver/clip.h"
#include "jserver/kinds.h"

namespace GameDev {

// What an entity type names: a group, then a zone, an instance of any kind, a geom of any kind.
J::Object namedEngineObject(const std::string& name);
// A geom of any kind.
J::Object namedGeom(const std::string& name);
// An animation bundle, then a cluster.
J::Object namedAnimated(const std::string& name);
J::Object namedAnimation(const std::string& name);
J::Clip namedClip(const std::string& name);
// The group an object stands in for an entity: the object itself when it is a group; invalid otherwise.
J::Object groupOf(const J::Object& object);

}  // namespace GameDev
