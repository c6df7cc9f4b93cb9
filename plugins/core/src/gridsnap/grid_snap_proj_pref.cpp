/*
 * Keeps the project's grid spacing, which GridSnapImpl divides by and which must therefore stay
 * above 0. read() and the page both go through setGridSpacing(), so stored and typed values meet
 * the same check. While read() runs, loading_ holds back changed().
 */
#include "gridsnap/grid_snap_proj_pref.h"

#include <cmath>

#include "gridsnap/grid_snap_app_pref.h"
#include "jemanager/plugin_tool.h"
#include "prefs/pref_values.h"

namespace JEditor {

GridSnapProjPref::GridSnapProjPref() {
  registerWithEditor(this);
}

QString GridSnapProjPref::name() { return QStringLiteral("Core/Grid and Snap"); }

void GridSnapProjPref::read(const Utils::Ref<PropertyBag>& bag) {
  loading_ = true;
  setGridSpacing(storedPositiveFloat(bag, "GridSpacing", kDefaultGridSpacing, GridSnapAppPref::kMostLength));
  loading_ = false;
}

Utils::Ref<PropertyBag> GridSnapProjPref::write() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  bag->setFloat("GridSpacing", gridSpacing_);
  return bag;
}

// The limit is shared with the lengths of the application page. An equal spacing returns early, so
// applying an unedited page sends no signal.
void GridSnapProjPref::setGridSpacing(float spacing) {
  if (!std::isfinite(spacing) || spacing <= 0.0f || spacing > GridSnapAppPref::kMostLength) return;
  if (spacing == gridSpacing_) return;
  gridSpacing_ = spacing;
  if (!loading_) emit changed();
}

}  // namespace JEditor
