/*
 * Ties each row to the one IMeshBuilder instance; everything else a row does comes from
 * ChildListItem.
 */
#include "imesh/imesh_item.h"

#include "imesh/imesh_builder.h"

namespace JEditor {

IMeshItem::IMeshItem(const J::Concept& concept) : ChildListItem(IMeshBuilder::instance(), concept) {}
IMeshItem::IMeshItem(const J::Object& object) : ChildListItem(IMeshBuilder::instance(), object) {}
IMeshItem::~IMeshItem() = default;

}  // namespace JEditor
