/*
 * Describes the grid-snap tool with fixed texts and a version number; the id is the same key that
 * GridSnapBuilder::name() returns, so both follow a change of GridSnap::kToolKey.
 */
#include "gridsnap/grid_snap_info.h"

#include "jeplugcore/grid_snap.h"

namespace JEditor {

QString GridSnapInfo::id() { return QString::fromUtf8(GridSnap::kToolKey); }
unsigned int GridSnapInfo::version() { return 1040000; }
QString GridSnapInfo::comment() { return QStringLiteral("Grid and snap settings for moving and turning objects"); }
QString GridSnapInfo::company() { return QStringLiteral("JKit"); }
QString GridSnapInfo::copyright() { return QStringLiteral("Copyright (c) the JKit developers"); }

}  // namespace JEditor
