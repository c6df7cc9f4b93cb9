// The ways the instance builders make a new instance from the tree or the 3-D screen: of a geometry in a group,
// and in a new group at a picked point; for the kinds with no geometry (cameras, microphones) new or as a copy in
// a group, and in a new group at a picked point. The kinds differ only in how the engine makes their instances.
#pragma once

#include <functional>

#include "jserver/database.h"
#include "jserver/geom.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jutils/vector.h"

namespace J {
struct RayInfo;
}

namespace JEditor {

class JObjectItemBuilder;

// Makes the kind's instance of the geometry in the group; invalid when the engine refuses.
using MakeInstance =
    std::function<J::Instance(const char* name, const J::Geom& geom, const J::Group& group, const J::Database& db)>;

// A new instance in the group of one of the allowed builders' geometries; the group's row shows it. Invalid when
// the user cancelled or the engine refused.
J::Object createInstanceInGroup(JObjectItemBuilder* builder, const Utils::Vector<JObjectItemBuilder*>& allowed,
                                const J::Group& group, const MakeInstance& make);
// A new group at the pick under the chosen zone's creation root with a new instance in it, both announced, the
// group first, inside one undo step of that text. Invalid when nothing was made.
J::Object createGroupAndInstance(JObjectItemBuilder* builder, const Utils::Vector<JObjectItemBuilder*>& allowed,
                                 const J::RayInfo& pick, const J::Group& group, const MakeInstance& make,
                                 const char* stepText);

// What the engine does for a kind with no geometry, each called with the editor marked busy.
struct GeomlessKind {
  // The kind's new object in the group; invalid when the engine refuses.
  J::Instance (*make)(const char* name, const J::Group& group, const J::Database& database);
  // The object as one of the kind; invalid when it is another.
  J::Instance (*cast)(const J::Object& object);
  // The source's settings onto the copy.
  void (*copy)(const J::Object& source, const J::Object& made);
};

// A new object under the parent group, named as the tool suggests; with a source, a copy of it named as it is,
// in the parent group or else in the source's. Invalid when the user cancelled or the engine refused.
J::Object createGeomlessInstance(JObjectItemBuilder* builder, const GeomlessKind& kind, const J::Object& source,
                                 const J::Object& parent);
// As createGroupAndInstance, for a kind with no geometry, the group and the object made in one busy stretch.
J::Object createGeomlessInstanceAtPick(JObjectItemBuilder* builder, const GeomlessKind& kind, const J::RayInfo& pick,
                                       const J::Group& group, const char* stepText);

}  // namespace JEditor
