/*
 * Builds the class description of JtGeomCaps, whose one described field is caps_.
 */
#include "jkworld/geom_caps.h"

JT_DESCRIPTION_TABLES(JtGeomCaps, nullptr, JtClassDescription::kVirtualDestructor, JT_FIELD(JtGeomCaps, caps_, "I"))
JtGeomCaps::DescriptionRegistrar JtGeomCaps::descriptionRegistrar_;
