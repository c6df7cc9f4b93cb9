/*
 * Holds the texts and icon that a derived builder passes in, answers the common questions from
 * them and registers the builder.
 */
#include "bundle/show_only_builder.h"

#include "jejwidgets/j_object_data.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/tree_item.h"

namespace JEditor {

ShowOnlyBuilder::ShowOnlyBuilder(const char* className, const char* label, const char* pluralLabel,
                                 const char* const* xpm)
    : className_(QString::fromUtf8(className)),
      label_(QString::fromUtf8(label)),
      pluralLabel_(QString::fromUtf8(pluralLabel)),
      icon_(xpm) {
  // Comes after the fields are set. The derived part does not exist yet, so a virtual call made
  // during registration would not reach the derived class's createItem or classType.
  registerWithEditor(this);
}

ShowOnlyBuilder::~ShowOnlyBuilder() = default;

QString ShowOnlyBuilder::name() { return className_; }

Utils::Ref<TreeItem> ShowOnlyBuilder::createConceptItem(const J::Object& object) {
  // Dispatches to the derived builder, which therefore defines its row type in one place.
  return createItem(J::Concept(object));
}

QString ShowOnlyBuilder::pluralLabel() { return pluralLabel_; }
QString ShowOnlyBuilder::label() { return label_; }
const QPixmap* ShowOnlyBuilder::pixmap() { return icon_.pixmap(); }
bool ShowOnlyBuilder::isAsset() { return true; }
Utils::Ref<JObjectData> ShowOnlyBuilder::createData() { return Utils::Ref<JObjectData>(); }
QString ShowOnlyBuilder::detailText(const J::Object&) { return QString(); }

}  // namespace JEditor
