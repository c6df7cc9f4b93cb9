// The destroy check that the geometry builders share: a geometry may always go, and takes with it every
// instance in the scene that shows it; and the geometry's marks, which go before it does.
#pragma once

#include <QtCore/QString>

#include "jserver/geom.h"
#include "jserver/object.h"
#include "jutils/vector.h"

namespace JEditor {

// Appends to `affected` every instance of the whole scene that shows the geometry and answers true; false
// with the reason "Software error: not a geom." for an object that is no geometry.
bool canDestroyGeom(const J::Object& object, Utils::Vector<J::Object>& affected, QString& reason);

// Takes the geometry's ordinary and active marks off each instance that shows it, so that no marker acts on a
// geometry that is going.
void dropGeomMarks(const J::Geom& geom);

}  // namespace JEditor
