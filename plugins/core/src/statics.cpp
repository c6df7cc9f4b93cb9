// The plug-in's static objects, made in this order as the library loads and destroyed in the reverse order.
#include "gridsnap/grid_snap_app_pref.h"
#include "gridsnap/grid_snap_builder.h"
#include "gridsnap/grid_snap_info.h"
#include "gridsnap/grid_snap_proj_pref.h"
#include "prefs/j_app_pref.h"
#include "log_category.h"
#include "prefs/screen_app_pref.h"
#include "tree/tree_builder.h"
#include "tree/tree_info.h"
#include "utility/utility_mgr_builder.h"
#include "utility/utility_mgr_info.h"

namespace JEditor {

namespace {

TreeInfo theTreeInfo;
TreeBuilder theTreeBuilder;
const int theLogCategory = Utils::Log::theLog()->getCategory("JECore");
JAppPref theJAppPref;
ScreenAppPref theScreenAppPref;
// The grid-snap tool with its two pages, and the utility manager.
GridSnapInfo theGridSnapInfo;
GridSnapAppPref theGridSnapAppPref;
GridSnapProjPref theGridSnapProjPref;
GridSnapBuilder theGridSnapBuilder;
UtilityMgrInfo theUtilityMgrInfo;
UtilityMgrBuilder theUtilityMgrBuilder;

}  // namespace

TreeInfo& treeInfo() { return theTreeInfo; }

int jecoreLogCategory() { return theLogCategory; }

JAppPref& JAppPref::instance() { return theJAppPref; }

ScreenAppPref& ScreenAppPref::instance() { return theScreenAppPref; }

GridSnapInfo& gridSnapInfo() { return theGridSnapInfo; }

GridSnapAppPref& GridSnapAppPref::instance() { return theGridSnapAppPref; }

GridSnapProjPref& GridSnapProjPref::instance() { return theGridSnapProjPref; }

UtilityMgrInfo& utilityMgrInfo() { return theUtilityMgrInfo; }

}  // namespace JEditor
