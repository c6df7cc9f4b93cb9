/*
 * Finds what a list row shows, replacing a missing builder by the one named "Unknown" and an empty
 * name by a placeholder, so that an unnamed object still has visible text.
 */
#include "common/object_rows.h"

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"

namespace JEditor {

JObjectItemBuilder* builderOrUnknown(const J::Object& object) {
  JObjectItemBuilder* builder = findObjectItemBuilder(object);
  return builder ? builder : findObjectItemBuilder(QStringLiteral("Unknown"));
}

QString rowName(const J::Object& object) {
  const QString name = QString::fromUtf8(static_cast<const char*>(object.name()));
  return name.isEmpty() ? QStringLiteral("<unnamed>") : name;
}

}  // namespace JEditor
