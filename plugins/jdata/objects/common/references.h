// How snapshots record the objects another object refers to: by the concept name of the referenced object,
// only while it is valid and persistent (else the empty string), and found again by that name.
#pragma once

#include <QtCore/QString>

#include "jserver/object.h"

namespace JEditor {

// The concept name of a valid, persistent object; empty otherwise.
QString referenceName(const J::Object& object);
// The object the concept of that name stands for; invalid for an empty name or one that names no concept.
J::Object referencedObject(const QString& name);

}  // namespace JEditor
