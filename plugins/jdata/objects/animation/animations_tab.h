// Opening an object's properties dialog on its "&Animations" tab, as the animation entries' "Advanced..."
// does: for a group it is the dialog of the group's animation heart.
#pragma once

#include "jserver/group.h"
#include "jserver/object.h"

namespace JEditor {

class JPropsDlg;

// The dialog shown, or null when the object's class has none.
JPropsDlg* showAnimationsTab(const J::Object& object);
// Null, with no dialog, when no animated hierarchy holds the group.
JPropsDlg* showHeartAnimationsTab(const J::Group& group);

}  // namespace JEditor
