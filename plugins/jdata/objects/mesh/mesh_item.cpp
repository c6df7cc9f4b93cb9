/*
 * Both constructors pass the one shared mesh builder to the base row, whether it starts from a
 * concept or an object.
 */
#include "mesh/mesh_item.h"

#include "mesh/mesh_builder.h"

namespace JEditor {

MeshItem::MeshItem(const J::Concept& concept) : ChildListItem(MeshBuilder::instance(), concept) {}
MeshItem::MeshItem(const J::Object& object) : ChildListItem(MeshBuilder::instance(), object) {}
MeshItem::~MeshItem() = default;

}  // namespace JEditor
