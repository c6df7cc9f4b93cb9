/*
 * Defines the default constructor and destructor of JObjectData out of line.
 */
#include "jejwidgets/j_object_data.h"

namespace JEditor {

JObjectData::JObjectData() = default;
JObjectData::~JObjectData() = default;

}  // namespace JEditor
