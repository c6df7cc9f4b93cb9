// The plug-in's static objects, made in this order as the library loads and destroyed in the reverse order.
#include "prefs/j_app_pref.h"
#include "log_category.h"
#include "prefs/screen_app_pref.h"
#include "tree/tree_builder.h"
#include "tree/tree_info.h"

namespace JEditor {

namespace {

TreeInfo theTreeInfo;
TreeBuilder theTreeBuilder;
const int theLogCategory = Utils::Log::theLog()->getCategory("JECore");
JAppPref theJAppPref;
ScreenAppPref theScreenAppPref;

}  // namespace

TreeInfo& treeInfo() { return theTreeInfo; }

int jecoreLogCategory() { return theLogCategory; }

JAppPref& JAppPref::instance() { return theJAppPref; }

ScreenAppPref& ScreenAppPref::instance() { return theScreenAppPref; }

}  // namespace JEditor
