/*
 * Puts the label of the object's item builder before its UTF-8 name; without a builder the name
 * stands alone.
 */
#include "edit/object_text.h"

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"

namespace JEditor {

QString describeObject(const J::Object& object) {
  JObjectItemBuilder* builder = findObjectItemBuilder(object);
  const QString name = QString::fromUtf8(static_cast<const char*>(object.name()));
  return builder ? builder->label() + QLatin1Char(' ') + name : name;
}

}  // namespace JEditor
