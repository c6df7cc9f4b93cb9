/*
 * Defines the default constructor and destructor of JFileItem out of line.
 */
#include "jejwidgets/j_file_item.h"

namespace JEditor {

JFileItem::JFileItem() = default;
JFileItem::~JFileItem() = default;

}  // namespace JEditor
