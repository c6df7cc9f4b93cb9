/*
 * Defines default constructors and destructors for JObjectItem and JObjectHelper out of line.
 */
#include "jejwidgets/j_object_item.h"

namespace JEditor {

JObjectItem::JObjectItem() = default;
JObjectItem::~JObjectItem() = default;

JObjectHelper::JObjectHelper() = default;
JObjectHelper::~JObjectHelper() = default;

}  // namespace JEditor
