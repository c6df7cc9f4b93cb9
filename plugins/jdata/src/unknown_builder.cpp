/*
 * Makes a plain JObjectItemImpl row from either a concept or an object, for classes without a
 * builder.
 */
#include "unknown_builder.h"

#include "jejwidgets/j_object_item_impl.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

UnknownBuilder::UnknownBuilder() { registerWithEditor(this); }

// builderOfConcept() looks the fallback up by this exact text, so the two must change together.
QString UnknownBuilder::name() { return QStringLiteral("Unknown"); }
QString UnknownBuilder::label() { return QStringLiteral("Unknown"); }
unsigned int UnknownBuilder::classType() { return 0; }

Utils::Ref<TreeItem> UnknownBuilder::createItem(const J::Concept& concept) {
  return Utils::Ref<TreeItem>(new JObjectItemImpl(concept));
}

Utils::Ref<TreeItem> UnknownBuilder::createConceptItem(const J::Object& object) {
  return Utils::Ref<TreeItem>(new JObjectItemImpl(object));
}

}  // namespace JEditor
