/*
 * Defines TreeItem's defaulted constructor and destructor with RefHolder's declaration included.
 */
#include "jemanager/tree_item.h"

#include "jemanager/ref_holder.h"

namespace JEditor {

TreeItem::TreeItem() = default;
TreeItem::~TreeItem() = default;

}  // namespace JEditor
