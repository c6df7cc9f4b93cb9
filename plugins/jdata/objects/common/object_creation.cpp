/*
 * Settles the name and database with the user first, then lets the functions of the asset kind
 * make the object and fill it. An invalid object is the one sign of failure, whether the user
 * cancelled or the engine refused.
 */
#include "common/object_creation.h"

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/object_pre_requisites.h"

namespace JEditor {

bool askNameAndDatabase(JObjectItemBuilder* builder, const J::Object& source, const J::Object& parent, QString& name,
                        J::Database& database) {
  if (source.valid()) {
    name = QString::fromUtf8(static_cast<const char*>(source.name()));
  } else if (JData* tool = getJData()) {
    // With neither a source nor the tool the name stays as the caller passed it, which is empty
    // when createAsset asks.
    name = tool->suggestName(builder->classType());
  }
  return GetObjectPreRequisites(builder, parent, name, database);
}

J::Object createAsset(JObjectItemBuilder* builder, const AssetKind& kind, const J::Object& source,
                      const J::Object& parent) {
  QString name;
  J::Database database;
  if (!askNameAndDatabase(builder, source, parent, name, database)) return J::Object();
  // Set only after the question is answered, and held until the return, so that both the making
  // and the copying run under it.
  BusyMark busy;
  const J::Object made = kind.make(name.toUtf8().constData(), database);
  if (made.valid() && source.valid()) kind.copy(source, made);
  return made;
}

}  // namespace JEditor
