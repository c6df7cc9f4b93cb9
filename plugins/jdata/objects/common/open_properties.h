// Opening the properties dialog of an object that a page lists (an asset, an instance): through the
// scene-data tool, by the object for a stored one, by its class type for a transient one; no parent, not
// modal. The tool decides read-only from the object's own file.
#pragma once

#include "jserver/object.h"

namespace JEditor {

void openPropertiesOf(const J::Object& object);

}  // namespace JEditor
