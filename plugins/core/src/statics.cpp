// The plug-in's static objects, made in this order as the library loads and destroyed in the reverse order.
#include "audio/audio_driver.h"
#include "audio/audio_mgr_impl.h"
#include "audio/audio_mgr_pref.h"
#include "audio/dx8_pref.h"
#include "audio/mike_pref.h"
#include "camera/cam_light_pref.h"
#include "camera/cam_sel_data_handler.h"
#include "camera/camera_select_builder.h"
#include "jemanager/plugin_tool.h"
#include "gridsnap/grid_snap_app_pref.h"
#include "gridsnap/grid_snap_impl.h"
#include "gridsnap/grid_snap_proj_pref.h"
#include "log_category.h"
#include "prefs/j_app_pref.h"
#include "prefs/screen_app_pref.h"
#include "screen/screen_builder.h"
#include "screen/screen_data_handler.h"
#include "tree/tree_impl.h"
#include "utility/utility_mgr_impl.h"

namespace JEditor {

namespace {

// The tree tool, the plug-in's first builder.
PluginToolInfo theTreeInfo(Tree::kToolKey, 1030000, "Hierarchical data display");
PluginToolBuilder theTreeBuilder(theTreeInfo, &TreeImpl::create);
ScreenBuilder theScreenBuilder;
ScreenInfo theScreenInfo;
ScreenDataHandler theScreenDataHandler;
// The camera selection, its camera light's page and its project data.
CameraSelectBuilder theCameraSelectBuilder;
CameraSelectInfo theCameraSelectInfo;
CamLightPref theCamLightPref;
CamSelDataHandler theCamSelDataHandler;
const int theLogCategory = Utils::Log::theLog()->getCategory("JECore");
JAppPref theJAppPref;
ScreenAppPref theScreenAppPref;
// The grid-snap tool with its two pages, and the utility manager.
PluginToolInfo theGridSnapInfo(GridSnap::kToolKey, 1040000, "Grid and snap settings for moving and turning objects");
GridSnapAppPref theGridSnapAppPref;
GridSnapProjPref theGridSnapProjPref;
PluginToolBuilder theGridSnapBuilder(theGridSnapInfo, &GridSnapImpl::create);
PluginToolInfo theUtilityMgrInfo(UtilityMgr::kToolKey, 1040000, "Tool bar and menu of the utilities");
PluginToolBuilder theUtilityMgrBuilder(theUtilityMgrInfo, &UtilityMgrImpl::create);
// The audio manager, its pages and its drivers; the DX8 driver files its page.
PluginToolInfo theAudioInfo(AudioMgr::kToolKey, 1030000, "Audio output and listening microphone");
PluginToolBuilder theAudioBuilder(theAudioInfo, &AudioMgrImpl::create);
AudioMgrPref theAudioMgrPref;
MikePref theMikePref;
DX8Pref theDX8Pref;
NullAudioDriver theNullAudioDriver;
DX8AudioDriver theDX8AudioDriver(theDX8Pref);

}  // namespace

ScreenInfo& screenInfo() { return theScreenInfo; }

int jecoreLogCategory() { return theLogCategory; }

JAppPref& JAppPref::instance() { return theJAppPref; }

ScreenAppPref& ScreenAppPref::instance() { return theScreenAppPref; }

CameraSelectInfo& cameraSelectInfo() { return theCameraSelectInfo; }

CamLightPref& CamLightPref::instance() { return theCamLightPref; }

CamSelDataHandler& CamSelDataHandler::instance() { return theCamSelDataHandler; }

GridSnapAppPref& GridSnapAppPref::instance() { return theGridSnapAppPref; }

GridSnapProjPref& GridSnapProjPref::instance() { return theGridSnapProjPref; }

AudioMgrPref& AudioMgrPref::instance() { return theAudioMgrPref; }

MikePref& MikePref::instance() { return theMikePref; }

DX8Pref& DX8Pref::instance() { return theDX8Pref; }

}  // namespace JEditor
