// The context menu of the geometries that the editor shows and edits but neither makes nor deletes from the
// tree (portals, transitions, skins, level-of-detail holders): the menu-item builders' entries, a separator
// when there are any, then "Properties", a separator and "Relocate".
#pragma once

#include "jejwidgets/j_object_item.h"

class QMenu;

namespace JEditor {

// The holder of the menu's receivers; empty without a helper.
Utils::Ref<RefHolder> propertiesMenu(JObjectHelper* helper, QMenu* menu);

}  // namespace JEditor
