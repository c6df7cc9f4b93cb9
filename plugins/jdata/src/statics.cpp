// The plug-in's static objects, made in this order as the library loads and destroyed in the reverse order:
// the log category, the tools, the tree's root builder, the file handler and the fallback object-item
// builder; then the visualiser manager with the scene-scale page, and the controller; then the object-item
// builders of the engine's classes with their visualisation pages, and the makers of their visualisers filed
// with the visualisee kinds for as long as the library is loaded. The scene tools' objects follow them.
#include "control/controller_impl.h"
#include "create/obj_create_pref.h"
#include "fx_cuboid/fxsc_builder.h"
#include "fx_cuboid/fxsc_vis.h"
#include "fx_instance/fx_instance_builder.h"
#include "group/group_builder.h"
#include "group/group_vis.h"
#include "group/group_visualiser.h"
#include "instance/instance_builder.h"
#include "instance/inst_vis.h"
#include "jdata_impl.h"
#include "jdata_root_builder.h"
#include "j_file_handler_impl.h"
#include "log_category.h"
#include "jemanager/plugin_tool.h"
#include "unknown_builder.h"
#include "vis/scene_scale_pref.h"
#include "vis/vis_manager_impl.h"
#include "zone/zone_builder.h"
#include "zone/zone_vis.h"
#include "zone/zone_visualiser_maker.h"

namespace JEditor {

namespace {

const int theLogCategory = Utils::Log::theLog()->getCategory("JEJData");
PluginToolInfo theJDataInfo(JData::kToolKey, 1040000, "Engine scene data of the project");
PluginToolBuilder theJDataBuilder(theJDataInfo, &JDataImpl::create);
JDataRootBuilder theRootBuilder;
// Registered by its own constructor, after the base's is done.
struct FileHandlerStatic {
  FileHandlerStatic() { registerWithEditor(&handler); }
  JFileHandlerImpl handler;
} theFileHandler;
UnknownBuilder theUnknownBuilder;
ObjCreatePref theObjCreatePref;
PluginToolInfo theVisManagerInfo(VisManager::kToolKey, 1040000, "Markers of the scene's objects in the 3-D screen");
PluginToolBuilder theVisManagerBuilder(theVisManagerInfo, &VisManagerImpl::create);
SceneScalePref theSceneScalePref;
PluginToolInfo theControllerInfo(Controller::kToolKey, 1040000, "Active objects and driving in the 3-D screen");
PluginToolBuilder theControllerBuilder(theControllerInfo, &ControllerImpl::create);
GroupBuilder theGroupBuilder;
GroupVis theGroupVis;
GroupVisualiserMaker theGroupVisualiserMaker;
ZoneBuilder theZoneBuilder;
ZoneVis theZoneVis;
ZoneVisualiserMaker theZoneVisualiserMaker;
InstanceBuilder theInstanceBuilder;
InstVis theInstVis;
FXInstanceBuilder theFXInstanceBuilder;
FXSCBuilder theFXSCBuilder;
FXSCVis theFXSCVis;

}  // namespace

int jejdataLogCategory() { return theLogCategory; }

UnknownBuilder& UnknownBuilder::instance() { return theUnknownBuilder; }

JFileHandlerImpl& JFileHandlerImpl::instance() { return theFileHandler.handler; }

ObjCreatePref& ObjCreatePref::instance() { return theObjCreatePref; }

SceneScalePref& SceneScalePref::instance() { return theSceneScalePref; }

GroupBuilder& GroupBuilder::instance() { return theGroupBuilder; }

GroupVis* groupVis() { return &theGroupVis; }

ZoneBuilder* ZoneBuilder::instance() { return &theZoneBuilder; }

ZoneVis* zoneVis() { return &theZoneVis; }

InstanceBuilder& InstanceBuilder::instance() { return theInstanceBuilder; }
InstVis* instVis() { return &theInstVis; }

FXInstanceBuilder& FXInstanceBuilder::instance() { return theFXInstanceBuilder; }
FXSCBuilder& FXSCBuilder::instance() { return theFXSCBuilder; }
FXSCVis* fxscVis() { return &theFXSCVis; }

}  // namespace JEditor
