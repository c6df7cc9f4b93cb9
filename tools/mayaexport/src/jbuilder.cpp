/*
 * Runs the export of one Maya scene: it prepares the zone, visits the DAG, passes each visible
 * node to the exporter for its type, and then finishes what had to wait for the whole walk. The
 * database and the Maya file name are set before exportScene. Transforms become groups that their
 * children look up by name, so parents must be visited first, which the depth-first walk ensures.
 * The walk also fills the hearts and the deferred meshes and skins, which the later steps use up.
 */
#include "jbuilder.h"

#include "hostcommon/progress_bar.h"
#include "maya_build.h"
#include "maya_log.h"
#include "jserverhelpers/graph_cleaner.h"
#include "mayaapi/MAnimControl.h"
#include "mayaapi/MItDag.h"

namespace {

constexpr unsigned int kFailure = 0x80000000u;
int dumpThreshold = 0;

}  // namespace

int transformDumpThreshold() { return dumpThreshold; }

void readTransformDumpThreshold() { dumpThreshold = Utils::Log::theLog()->level(exporterCategory()); }

JBuilder::JBuilder()
    : weightsByLogicalIndex(mayaBuild().weightsByLogicalIndex), textureCreator(JServerHelpers::TextureCreator::create()) {
  // Also creates samplingStack, which the sampling of the hearts relies on.
  setAnimationQuality(2, false);
  textureCreator->addListener(this);
  // A map that is no texture level is resampled to one rather than left out.
  textureCreator->resampleImagesToLevels();
}

// The creator has this builder as its listener, so it is released while the other members still
// exist.
JBuilder::~JBuilder() { textureCreator = nullptr; }

void JBuilder::setDatabase(const J::Database& database) { textureCreator->setDatabase(database); }

void JBuilder::setMayaFile(const MString& name) {
  mayaFile = name;
  // Cleared first, so an empty name does not leave the previous scene's folder and base name
  // behind.
  sceneDirectory = MString();
  sceneBaseName = MString();
  const std::string& text = name.text();
  if (text.empty()) return;
  // A backslash counts as separator only in a name without any '/'.
  size_t separator = text.rfind('/');
  if (separator == std::string::npos) separator = text.rfind('\\');
  const size_t dot = text.rfind('.');
  if (separator != std::string::npos) {
    sceneDirectory = MString(text.substr(0, separator + 1));
    // For "/a.b/scene.ma" the separator is at 4 and the dot at 10, giving "/a.b/" and "scene"; for
    // "/a.b/scene" the dot at 2 lies before the separator and is ignored.
    const size_t end = dot != std::string::npos && dot > separator ? dot : text.size();
    sceneBaseName = MString(text.substr(separator + 1, end - separator - 1));
  } else {
    sceneBaseName = MString(text.substr(0, dot));
  }
}

// The walk of the export pass over every path of the DAG, with its progress shown: the zone, the nodes by
// their handlers, the hearts' parameters, the deferred levels of detail and skins, the hearts' animations, and
// the empty groups removed.
MStatus JBuilder::exportScene() {
  exportedInstances.clear();
  if (!setUpCreatorConcepts()) return MStatus::kFailure;
  const J::Zone zone = createOrFindZone();
  if (!zone.valid()) return MStatus::kFailure;
  const MTime before = MAnimControl::currentTime();
  // The scene is exported as it stands at time 0; the user's current time is put back at the end.
  // The returns above come before this change and have nothing to restore.
  MAnimControl::setCurrentTime(MTime(0.0, MTime::kFilm));
  exportNodes(zone);
  readHeartParameters();
  const unsigned int deferred = exportDeferredLodMeshes();
  // Skins are not attempted after a failure of the deferred meshes, but the hearts are finished
  // either way.
  if ((deferred & kFailure) || (exportDeferredSkins() & kFailure)) {
    MAYA_ERROR("Failed to export deferred meshes/skins");
  }
  // Follows the skins, because whether a heart has a cluster decides between cluster and bundle.
  finishHearts();
  const Utils::Ref<JServerHelpers::GraphCleaner> cleaner = JServerHelpers::GraphCleaner::create(zone.root());
  if (cleaner) cleaner->clean();
  MAnimControl::setCurrentTime(before);
  return MStatus::kSuccess;
}

J::Zone JBuilder::createOrFindZone() {
  J::Zone zone = J::Zone::create(zoneName.asChar(), J::Database());
  if (zone.valid()) {
    tagCreator(zone);
    tagCreator(zone.root());
    return zone;
  }
  // A zone that could not be created may exist already; one found this way is not tagged.
  zone = J::Zone::find(zoneName.asChar());
  if (!zone.valid()) MAYA_ERROR("Failed to create or locate Zone '%s'", zoneName.asChar());
  return zone;
}

void JBuilder::exportNodes(const J::Zone& zone) {
  unsigned int total = 0;
  // Counts hidden paths too, as the walk below raises done before its visibility test; the
  // percentage therefore ends at 100.
  for (MItDag counter(MItDag::kDepthFirst, MFn::kInvalid); !counter.isDone(); counter.next()) ++total;
  if (progressBar) progressBar->start("Exporting " + mayaFile.text());
  unsigned int done = 0;
  for (MItDag walk(MItDag::kDepthFirst, MFn::kInvalid); !walk.isDone(); walk.next()) {
    ++done;
    if (progressBar) progressBar->update(static_cast<int>(done * 100 / total));
    MDagPath path;
    walk.getPath(path);
    if (!isVisible(path)) continue;
    MAYA_INFO("Exporting '%s'", path.fullPathName().asChar());
    // A path of length 1 starts a new top-level hierarchy, and a heart never spans two of them.
    if (path.length() == 1) currentHeart = -1;
    // A failed node is logged and the walk goes on; exportScene still reports success.
    if (exportNode(zone, path) & kFailure) {
      MAYA_ERROR("Failed to export %s", MFnDependencyNode(path.node()).name().asChar());
    }
  }
  if (progressBar) progressBar->end();
}

unsigned int JBuilder::exportNode(const J::Zone& zone, const MDagPath& path) {
  const MObject node = path.node();
  J::Group group;
  // Tested before kTransform, which a joint also answers to; the other way round, joints would
  // never get their bone markers.
  if (node.hasFn(MFn::kJoint)) return exportJoint(zone, path, node, group);
  if (node.hasFn(MFn::kTransform)) return exportTransform(zone, path, node, group);
  if (node.hasFn(MFn::kMesh)) {
    J::Mesh mesh;
    return exportMeshNode(path, MFnMesh(path), node, mesh);
  }
  if (node.hasFn(MFn::kCamera)) {
    J::Camera camera;
    return exportCamera(path, MFnCamera(path), camera);
  }
  if (node.hasFn(MFn::kLight)) {
    J::Light light;
    return exportLight(path, MFnLight(path), light);
  }
  if (node.hasFn(MFn::kPluginDependNode)) return exportConnectorNode(path, node);
  MAYA_INFO("Ignoring '%s'", path.fullPathName().asChar());
  return 0;
}

unsigned int JBuilder::exportTransform(const J::Zone& zone, const MDagPath& path, const MObject& node,
                                       J::Group& group) {
  MString holder;
  int level = -1;
  bool shape = false;
  const MString nodeName = MFnDependencyNode(node).name();
  const LodKind kind = parseLodName(nodeName, holder, level, shape);
  // Skin levels get no group and join no heart here.
  if (kind == kLodSkin) return 0;
  // Level 0 of a mesh holder stands for the whole holder: its group takes the holder's name and it
  // alone among the levels can join a heart.
  const bool holderLevel = kind == kLodMesh && level == 0;
  const MString name = holderLevel ? holder : nodeName;
  MDagPath above = path;
  above.pop();
  const J::Group parent = above.length() == 0 || above.transform().isNull()
                              ? zone.root()
                              : J::Group::find(MFnDependencyNode(above.transform()).name().asChar());
  const unsigned int made = createGroup(name.asChar(), parent, path, group);
  if ((made & kFailure) || !(kind == kLodNone || holderLevel)) return made;
  return collectAnimation(group, path, name);
}

unsigned int JBuilder::exportJoint(const J::Zone& zone, const MDagPath& path, const MObject& node, J::Group& group) {
  const unsigned int made = exportTransform(zone, path, node, group);
  if ((made & kFailure) || !buildJointBones) return made;
  const MString jointName = MFnDependencyNode(node).name();
  for (unsigned int c = 0; c < path.childCount(); ++c) {
    const MObject child = path.child(c);
    if (!child.hasFn(MFn::kJoint)) continue;
    MDagPath below = path;
    below.push(child);
    const MString bone = jointName + "_" + below.partialPathName();
    J::Instance rod;
    // The group's origin is the joint itself, so the rod runs from zero to the child joint's local
    // position.
    createRodInstance(bone.asChar(), group, Maths::Vec3<float>(0.0f, 0.0f, 0.0f), localPosition(below), rod);
  }
  J::Instance cube;
  createCubeInstance(jointName.asChar(), group, cube);
  // The result is that of the joint's group; the outcome of the rods and the cube does not change
  // it.
  return made;
}
