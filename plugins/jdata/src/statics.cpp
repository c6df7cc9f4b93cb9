// The plug-in's static objects, made in this order as the library loads and destroyed in the reverse order:
// the log category, the tools (the scene-data tool runs the new-scene wizard), the tree's root builder, the
// file handler and the fallback object-item builder; then the visualiser manager with the scene-scale page,
// and the controller; then the object-item builders of the engine's classes with their visualisation pages,
// and the makers of their visualisers filed with the visualisee kinds for as long as the library is loaded.
// The scene tools' objects follow them: the import and export preferences and the J XML exporter and
// importer, the zone analyser's preference and utility and the portal checker, the simulators' and then the
// explosions' data handler, tree builders, exporter and importer, the light-limit checker's settings and
// utility, the mastering tool's settings and utility, the text-hierarchy and MaxScript exporters and the
// engine speed control.
#include "analysis/za_pref.h"
#include "analysis/zone_analyser_builder.h"
#include "animation/anim_cmib.h"
#include "animation/anim_jmib.h"
#include "animation/animation_builder.h"
#include "audio_effect/audio_effect_builder.h"
#include "bundle/anim_bundle_builder.h"
#include "bundle/bitmap_builder.h"
#include "bundle/font_builder.h"
#include "camera/camera_builder.h"
#include "camera/camera_vis.h"
#include "clip/clip_builder.h"
#include "cluster/cluster_builder.h"
#include "cluster/cluster_vis.h"
#include "cluster/cluster_visualiser_makers.h"
#include "cluster_instance/cluster_instance_builder.h"
#include "control/controller_impl.h"
#include "create/obj_create_pref.h"
#include "environment/env_builder.h"
#include "export/jtext_hier_exporter.h"
#include "export/maxscript_exporter.h"
#include "explosion/explode_data_handler.h"
#include "explosion/explode_items.h"
#include "explosion/explosion_transfer.h"
#include "exporter_pref.h"
#include "frame_texture/frame_texture_builder.h"
#include "fx_cuboid/fxsc_builder.h"
#include "fx_cuboid/fxsc_vis.h"
#include "fx_instance/fx_instance_builder.h"
#include "fx_particle/fxcp_builder.h"
#include "fx_sequence/fxcseq_builder.h"
#include "group/group_builder.h"
#include "group/group_vis.h"
#include "group/group_visualiser.h"
#include "imesh/imesh_builder.h"
#include "imesh/imesh_vis.h"
#include "instance/inst_vis.h"
#include "instance/instance_builder.h"
#include "j_file_handler_impl.h"
#include "jdata_impl.h"
#include "jdata_root_builder.h"
#include "jscene_wizard_impl.h"
#include "jemanager/plugin_tool.h"
#include "jxml_exporter.h"
#include "jxml_importer.h"
#include "jxml_import_pref.h"
#include "light/light_builder.h"
#include "light/light_vis.h"
#include "lightlimit/light_limit_builder.h"
#include "lightlimit/light_limit_pref.h"
#include "lod_holder/lod_holder_builder.h"
#include "log_category.h"
#include "mastering/clumper_builder.h"
#include "mastering/clumper_pref.h"
#include "mesh/mesh_builder.h"
#include "mesh/mesh_vis.h"
#include "microphone/microphone_builder.h"
#include "microphone/mike_vis.h"
#include "portal/portal_builder.h"
#include "portal/portal_vis.h"
#include "portalcheck/portal_check_builder.h"
#include "portal_instance/portal_instance_builder.h"
#include "region/region_builder.h"
#include "region/region_vis.h"
#include "shader/shader_builder.h"
#include "simple_sound/simple_sound_builder.h"
#include "simulation/sim_data_handler.h"
#include "simulation/sim_items.h"
#include "simulation/simulation_transfer.h"
#include "speed/jspeed_impl.h"
#include "skin/skin_builder.h"
#include "sound/sound_builder.h"
#include "sound/sound_vis.h"
#include "sound_instance/sound_instance_builder.h"
#include "texture/texture_builder.h"
#include "transition/transition_builder.h"
#include "transition_instance/transition_instance_builder.h"
#include "unknown_builder.h"
#include "vis/scene_scale_pref.h"
#include "vis/vis_manager_impl.h"
#include "zone/zone_builder.h"
#include "zone/zone_vis.h"
#include "zone/zone_visualiser_maker.h"

namespace JEditor {

namespace {

// The scene-data tool runs the scene tools' new-scene wizard.
Utils::Ref<Tool> createJData(ToolInfo& info) {
  const Utils::Ref<Tool> tool = JDataImpl::create(info);
  static_cast<JDataImpl&>(*tool).setSceneWizard(&runSceneWizard);
  return tool;
}

const int theLogCategory = Utils::Log::theLog()->getCategory("JEJData");
PluginToolInfo theJDataInfo(JData::kToolKey, 1040000, "Engine scene data of the project");
PluginToolBuilder theJDataBuilder(theJDataInfo, &createJData);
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
// Cameras.
CameraBuilder theCameraBuilder;
CameraVis theCameraVis;
// Regions.
RegionBuilder theRegionBuilder;
RegionVis theRegionVis;
// Lights and environments.
LightBuilder theLightBuilder;
LightVis theLightVis;
EnvBuilder theEnvBuilder;
// Sounds and sound instances.
SoundInstanceBuilder theSoundInstanceBuilder;
SoundBuilder theSoundBuilder;
SoundVis theSoundVis;
// Cluster instances, clusters and the marks of their transforms.
ClusterInstanceBuilder theClusterInstanceBuilder;
ClusterBuilder theClusterBuilder;
ClusterVis theClusterVis;
ClusterVisualiserMakers theClusterVisualiserMakers;
// Transition and portal instances, shown and edited only.
TransitionInstanceBuilder theTransitionInstanceBuilder;
PortalInstanceBuilder thePortalInstanceBuilder;
// Portals, transitions, skins and level-of-detail holders.
PortalBuilder thePortalBuilder;
PortalVis thePortalVis;
TransitionBuilder theTransitionBuilder;
SkinBuilder theSkinBuilder;
LodHolderBuilder theLodHolderBuilder;
// The geometry and material assets: meshes, intersection meshes, shaders and frame textures.
MeshBuilder theMeshBuilder;
MeshVis theMeshVis;
IMeshBuilder theIMeshBuilder;
IMeshVis theIMeshVis;
ShaderBuilder theShaderBuilder;
FrameTextureBuilder theFrameTextureBuilder;
// Fx instances and the fx source cuboids they show.
FXInstanceBuilder theFXInstanceBuilder;
FXSCBuilder theFXSCBuilder;
FXSCVis theFXSCVis;
// Clips, textures, animation bundles, fonts and bitmaps.
ClipBuilder theClipBuilder;
TextureBuilder theTextureBuilder;
AnimBundleBuilder theAnimBundleBuilder;
FontBuilder theFontBuilder;
BitmapBuilder theBitmapBuilder;
// Animations and their menu entries.
AnimationBuilder theAnimationBuilder;
AnimJMIB theAnimJMIB;
AnimCMIB theAnimCMIB;
// Simple sounds, microphones and audio effects.
SimpleSoundBuilder theSimpleSoundBuilder;
MicrophoneBuilder theMicrophoneBuilder;
MikeVis theMikeVis;
AudioEffectBuilder theAudioEffectBuilder;
// Fx class sequences and particle classes.
FXCSeqBuilder theFXCSeqBuilder;
FXCPBuilder theFXCPBuilder;
// The scene tools: the import and export preferences, the J XML export and import.
ExporterPref theExporterPref;
JXmlImportPref theJXmlImportPref;
JXmlExporter theJXmlExporter;
JXmlImporter theJXmlImporter;
// The zone analyser's preference and its utility, and the portal checker.
ZAPref theZAPref;
ZoneAnalyserBuilder theZoneAnalyserBuilder;
PortalCheckBuilder thePortalCheckBuilder;
// The simulators: the project's data, their tree items, and their settings-file export and import.
SimDataHandler theSimDataHandler;
SimChildBuilder theSimChildBuilder;
SimRootItemBuilder theSimRootItemBuilder;
SimulationExporter theSimulationExporter;
SimulationImporter theSimulationImporter;
// The explosions: the project's data, their tree items, and their settings-file export and import.
ExplodeDataHandler theExplodeDataHandler;
ExplodeChildBuilder theExplodeChildBuilder;
ExplosionRootItemBuilder theExplosionRootItemBuilder;
ExplosionExporter theExplosionExporter;
ExplosionImporter theExplosionImporter;
// The light-limit checker's settings and its utility.
LightLimitPref theLightLimitPref;
LightLimitBuilder theLightLimitBuilder;
// The mastering tool's settings and its utility.
ClumperPref theClumperPref;
ClumperBuilder theClumperBuilder;
// The text-hierarchy export.
JTextHierExporter theJTextHierExporter;
// The MaxScript export.
MaxScriptExporter theMaxScriptExporter;
// The engine speed control.
JSpeedInfo theJSpeedInfo;
JSpeedBuilder theJSpeedBuilder(theJSpeedInfo);

}  // namespace

int jejdataLogCategory() { return theLogCategory; }

UnknownBuilder& UnknownBuilder::instance() { return theUnknownBuilder; }

JFileHandlerImpl& JFileHandlerImpl::instance() { return theFileHandler.handler; }

ObjCreatePref& ObjCreatePref::instance() { return theObjCreatePref; }

SceneScalePref& SceneScalePref::instance() { return theSceneScalePref; }

ExporterPref* ExporterPref::instance() { return &theExporterPref; }

JXmlImportPref* JXmlImportPref::instance() { return &theJXmlImportPref; }

JXmlExporter* JXmlExporter::instance() { return &theJXmlExporter; }

JXmlImporter* JXmlImporter::instance() { return &theJXmlImporter; }

ZAPref* ZAPref::instance() { return &theZAPref; }

SimDataHandler* SimDataHandler::instance() { return &theSimDataHandler; }

LightLimitPref* LightLimitPref::instance() { return &theLightLimitPref; }

ExplodeDataHandler* ExplodeDataHandler::instance() { return &theExplodeDataHandler; }

ExplodeChildBuilder* ExplodeChildBuilder::instance() { return &theExplodeChildBuilder; }

ClumperPref* ClumperPref::instance() { return &theClumperPref; }

GroupBuilder& GroupBuilder::instance() { return theGroupBuilder; }

GroupVis* groupVis() { return &theGroupVis; }

ZoneBuilder* ZoneBuilder::instance() { return &theZoneBuilder; }

ZoneVis* zoneVis() { return &theZoneVis; }

InstanceBuilder& InstanceBuilder::instance() { return theInstanceBuilder; }
InstVis* instVis() { return &theInstVis; }

CameraBuilder& CameraBuilder::instance() { return theCameraBuilder; }
CameraVis* cameraVis() { return &theCameraVis; }
RegionBuilder& RegionBuilder::instance() { return theRegionBuilder; }
RegionVis* regionVis() { return &theRegionVis; }
LightBuilder& LightBuilder::instance() { return theLightBuilder; }
LightVis* lightVis() { return &theLightVis; }
EnvBuilder& EnvBuilder::instance() { return theEnvBuilder; }
SoundInstanceBuilder& SoundInstanceBuilder::instance() { return theSoundInstanceBuilder; }
SoundBuilder& SoundBuilder::instance() { return theSoundBuilder; }
SoundVis* soundVis() { return &theSoundVis; }
ClusterInstanceBuilder& ClusterInstanceBuilder::instance() { return theClusterInstanceBuilder; }
ClusterBuilder& ClusterBuilder::instance() { return theClusterBuilder; }
ClusterVis* clusterVis() { return &theClusterVis; }
TransitionInstanceBuilder& TransitionInstanceBuilder::instance() { return theTransitionInstanceBuilder; }
PortalInstanceBuilder& PortalInstanceBuilder::instance() { return thePortalInstanceBuilder; }
PortalBuilder* PortalBuilder::instance() { return &thePortalBuilder; }
PortalVis* portalVis() { return &thePortalVis; }
TransitionBuilder* TransitionBuilder::instance() { return &theTransitionBuilder; }
SkinBuilder* SkinBuilder::instance() { return &theSkinBuilder; }
LodHolderBuilder* LodHolderBuilder::instance() { return &theLodHolderBuilder; }
MeshBuilder& MeshBuilder::instance() { return theMeshBuilder; }
MeshVis* meshVis() { return &theMeshVis; }
IMeshBuilder& IMeshBuilder::instance() { return theIMeshBuilder; }
IMeshVis* imeshVis() { return &theIMeshVis; }
ShaderBuilder& ShaderBuilder::instance() { return theShaderBuilder; }
FrameTextureBuilder& FrameTextureBuilder::instance() { return theFrameTextureBuilder; }
FXInstanceBuilder& FXInstanceBuilder::instance() { return theFXInstanceBuilder; }
FXSCBuilder& FXSCBuilder::instance() { return theFXSCBuilder; }
FXSCVis* fxscVis() { return &theFXSCVis; }
ClipBuilder& ClipBuilder::instance() { return theClipBuilder; }
TextureBuilder& TextureBuilder::instance() { return theTextureBuilder; }
AnimBundleBuilder& AnimBundleBuilder::instance() { return theAnimBundleBuilder; }
FontBuilder& FontBuilder::instance() { return theFontBuilder; }
BitmapBuilder& BitmapBuilder::instance() { return theBitmapBuilder; }
AnimationBuilder& AnimationBuilder::instance() { return theAnimationBuilder; }
SimpleSoundBuilder& SimpleSoundBuilder::instance() { return theSimpleSoundBuilder; }
MicrophoneBuilder& MicrophoneBuilder::instance() { return theMicrophoneBuilder; }
MikeVis* mikeVis() { return &theMikeVis; }
AudioEffectBuilder& AudioEffectBuilder::instance() { return theAudioEffectBuilder; }
// Fx class sequences and particle classes.
FXCSeqBuilder& FXCSeqBuilder::instance() { return theFXCSeqBuilder; }
FXCPBuilder& FXCPBuilder::instance() { return theFXCPBuilder; }

}  // namespace JEditor
