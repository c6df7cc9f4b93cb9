// Finding an open database of the project again by its file name, without mounting anything.
#pragma once

#include "jserver/database.h"
#include "jserver/text.h"

namespace JEditor {

// The database of the scene-data file whose database has that file name; invalid when none is open.
J::Database mountedDatabase(const J::Text& fileName);

}  // namespace JEditor
