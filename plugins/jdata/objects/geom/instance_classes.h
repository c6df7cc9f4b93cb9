// Which instance classes may show a geometry of each geometry class: what the geometry builders answer to
// JOIBGeom::canBeInstancedBy. A skin is shown by none (its level-of-detail holder or cluster shows it).
#pragma once

namespace JEditor {

// Whether an instance of the class `instanceClassType` may show a geometry of the class `geomClassType`;
// false for a class that is no geometry.
bool instanceClassShows(unsigned int geomClassType, unsigned int instanceClassType);

}  // namespace JEditor
