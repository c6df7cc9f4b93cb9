/*
 * Defines the basics of child items and their builders. sameItem() and offersCreation() simply
 * forward to sameAs() and acceptsClass(), and type() gives the child item key.
 */
#include "jejwidgets/j_child_item_builder.h"

#include "jemanager/service_keys.h"
#include "jemanager/tree_item.h"

namespace JEditor {

JChildItem::JChildItem() = default;
JChildItem::~JChildItem() = default;
bool JChildItem::sameItem(JChildItem* other) { return sameAs(other); }

JChildItemBuilder::JChildItemBuilder() = default;
JChildItemBuilder::~JChildItemBuilder() = default;
QString JChildItemBuilder::type() { return QString::fromUtf8(TypeKey::kChildItem); }
bool JChildItemBuilder::offersCreation(unsigned int classType) { return acceptsClass(classType); }

}  // namespace JEditor
