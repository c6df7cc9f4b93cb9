// How the edits name an object to the user: its class's label and its name ("Group plinth").
#pragma once

#include <QtCore/QString>

#include "jserver/object.h"

namespace JEditor {

QString describeObject(const J::Object& object);

}  // namespace JEditor
