// The destroy check that the geometry builders share: a geometry may always go, and takes with it every
// instance in the scene that shows it.
#pragma once

#include <QtCore/QString>

#include "jserver/object.h"
#include "jutils/vector.h"

namespace JEditor {

// Appends to `affected` every instance of the whole scene that shows the geometry and answers true; false
// with the reason "Software error: not a geom." for an object that is no geometry.
bool canDestroyGeom(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason);

}  // namespace JEditor
