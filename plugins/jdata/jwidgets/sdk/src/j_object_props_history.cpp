/*
 * Defines the default constructor and destructor of JObjectPropsHistory out of line.
 */
#include "jejwidgets/j_object_props_history.h"

namespace JEditor {

JObjectPropsHistory::JObjectPropsHistory() = default;
JObjectPropsHistory::~JObjectPropsHistory() = default;

}  // namespace JEditor
