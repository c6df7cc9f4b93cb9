// The two ways the instance builders make a new instance from the tree or the 3-D screen: in a group, and in a
// new group at a picked point. The kinds differ only in how the engine makes the instance and in the builder
// whose prerequisite dialogs ask the user.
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

}  // namespace JEditor
