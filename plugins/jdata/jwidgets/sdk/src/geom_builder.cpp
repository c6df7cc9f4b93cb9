/*
 * Defines the default constructor and destructor of GeomBuilder out of line.
 */
#include "jejwidgets/geom_builder.h"

namespace JEditor {

GeomBuilder::GeomBuilder() = default;
GeomBuilder::~GeomBuilder() = default;

}  // namespace JEditor
