// The fallback object-item builder, filed under the name "Unknown": it serves the engine classes that have no
// builder of their own.
#pragma once

#include "jejwidgets/j_object_item_builder.h"

namespace JEditor {

class UnknownBuilder : public JObjectItemBuilder {
 public:
  // The plug-in's one fallback builder.
  static UnknownBuilder& instance();

  UnknownBuilder();

  QString name() override;
  QString label() override;
  unsigned int classType() override;
  // A plain row of the object, which lists nothing below it.
  Utils::Ref<TreeItem> createItem(const J::Concept& concept) override;
  Utils::Ref<TreeItem> createConceptItem(const J::Object& object) override;
};

}  // namespace JEditor
