// The context menu of the fx objects' rows (sources, classes and class sequences): the menu-item builders'
// entries, a separator when there are any, then the standard entries "Properties", "Duplicate", "Delete" and
// the "Create " submenu, and "Relocate".
#pragma once

#include "jejwidgets/j_object_item.h"

class QMenu;

namespace JEditor {

// The holder of the menu's receivers; empty without a helper.
Utils::Ref<RefHolder> fxObjectMenu(JObjectHelper* helper, QMenu* menu);

}  // namespace JEditor
