/*
 * Ties each shader row to the one shader builder, whether it starts from a concept or an object.
 */
#include "shader/shader_item.h"

#include "shader/shader_builder.h"

namespace JEditor {

ShaderItem::ShaderItem(const J::Concept& concept) : ChildListItem(ShaderBuilder::instance(), concept) {}
ShaderItem::ShaderItem(const J::Object& object) : ChildListItem(ShaderBuilder::instance(), object) {}
ShaderItem::~ShaderItem() = default;

}  // namespace JEditor
