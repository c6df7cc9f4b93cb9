// The destroy check that the fx class builders share: a class may always go, and the sequences that use it
// stay, each named once however often it uses the class, so that the deletion can give them their uses back
// when it is undone.
#pragma once

#include <QtCore/QString>

#include "jserver/object.h"
#include "jutils/vector.h"

namespace JEditor {

// Appends to `affected` every sequence of the open databases that uses the class and answers true; `reason`
// is left alone.
bool canDestroyFxClass(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason);

}  // namespace JEditor
