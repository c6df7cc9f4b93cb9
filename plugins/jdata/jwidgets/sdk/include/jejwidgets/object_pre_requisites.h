// What the scene-data plug-in asks the user before it creates an engine object: a free name and the database
// file that will hold it, and for an instance also the geometry it places. Each function runs its modal dialog
// over the main window and writes its out-arguments only when the user confirmed with OK.
#pragma once

#include <QtCore/QString>

#include "jejwidgets/export.h"
#include "jserver/database.h"
#include "jserver/geom.h"
#include "jserver/group.h"
#include "jserver/object.h"
#include "jutils/vector.h"

namespace JEditor {

class JObjectItemBuilder;

// The name starts as `name`, or the scene-data tool's suggestion when it is empty; the database as the one
// that holds the context object.
JEJWIDGETS_API bool GetObjectPreRequisites(JObjectItemBuilder* builder, const J::Object& context, QString& name,
                                           J::Database& database);
// The name starts as the group's when no instance has it yet; the geometry combo lists the first class of
// `geomBuilders` by label, and the database is the group's.
JEJWIDGETS_API bool GetInstancePreRequisites(JObjectItemBuilder* builder,
                                             const Utils::Vector<JObjectItemBuilder*>& geomBuilders,
                                             const J::Group& group, QString& name, J::Geom& geom,
                                             J::Database& database);

}  // namespace JEditor
