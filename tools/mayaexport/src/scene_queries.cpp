/*
 * Answers the exporter's questions about the Maya scene: what is visible, what drives a plug,
 * which skin cluster deforms a mesh, which times have keys, and what a node's name says about its
 * role. The plug lookups sourcePlugs and sourceNode carry the history walk, the animation tests,
 * the key collection and part of the IK test. The name tests work on text alone and hand their
 * findings back through reference parameters. The skin helpers at the end fill in a DeferredSkin
 * whose heart has already been set.
 */
#include <algorithm>
#include <cctype>
#include <strings.h>

#include "jbuilder.h"
#include "mayaapi/MFnAnimCurve.h"
#include "mayaapi/MFnDagNode.h"

namespace {

const char* const kTranslateChannels[] = {"translateX", "translateY", "translateZ"};
const char* const kRotateChannels[] = {"rotateX", "rotateY", "rotateZ"};

// The node kinds of a mesh's history, each with the plug through which the skin-cluster walk goes on.
struct HistoryStep {
  MFn::Type type;
  const char* input;
};
// Types are compared exactly, so a node kind without an entry here ends the walk. The skin cluster
// itself needs none, as findSkinCluster tests for it first.
const HistoryStep kHistorySteps[] = {
    {MFn::kMesh, "inMesh"},
    {MFn::kGeometryFilter, "inputGeometry"},
    {MFn::kWeightGeometryFilter, "inputGeometry"},
    {MFn::kPolyModifier, "inputPolymesh"},
    {MFn::kPolyTweak, "inputPolymesh"},
    {MFn::kPolyTriangulate, "inputPolymesh"},
    {MFn::kPolyNormal, "inputPolymesh"},
    {MFn::kPolyMesh, "inputPolymesh"},
};

// The length test comes first because the pointer would otherwise start before the text.
bool endsWithIgnoringCase(const std::string& text, const char* ending) {
  const size_t length = strlen(ending);
  return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, ending) == 0;
}

}  // namespace

// A node hidden or intermediate anywhere above hides the whole path, so the walk goes from the
// path's own node up to the root.
bool JBuilder::isVisible(const MDagPath& path) const {
  for (MDagPath at = path; at.length() > 0; at.pop()) {
    const MFnDagNode node(at);
    if (!node.findPlug("visibility").asBool() || node.isIntermediateObject()) return false;
  }
  return true;
}

// Only incoming connections are asked for, so the result holds what drives the plug. A plug the
// node doesn't have gives an empty array.
MPlugArray JBuilder::sourcePlugs(const MFnDependencyNode& node, const MString& plug) const {
  MPlugArray sources;
  const MPlug found = node.findPlug(plug);
  if (!found.isNull()) found.connectedTo(sources, true, false);
  return sources;
}

// A null object means that nothing drives the plug; the callers test for that.
MObject JBuilder::sourceNode(const MFnDependencyNode& node, const MString& plug) const {
  const MPlugArray sources = sourcePlugs(node, plug);
  return sources.length() > 0 ? sources[0].node() : MObject();
}

// Goes upstream from the mesh, one input plug at a time, and takes the first skin cluster it
// meets. An undriven input or an unlisted node kind ends in a function set attached to nothing.
MFnSkinCluster JBuilder::findSkinCluster(const MObject& mesh) const {
  MObject at = mesh;
  while (!at.isNull()) {
    if (at.apiType() == MFn::kSkinClusterFilter) return MFnSkinCluster(at);
    const auto step = std::find_if(std::begin(kHistorySteps), std::end(kHistorySteps),
                                   [&at](const HistoryStep& candidate) { return candidate.type == at.apiType(); });
    if (step == std::end(kHistorySteps)) break;
    at = sourceNode(MFnDependencyNode(at), step->input);
  }
  return MFnSkinCluster();
}

// "armSkin_LOD2Shape" gives the kind skin, level 1, holder "armskinLOD" and shape true. Names
// count levels from 1 and the result from 0, so the digit 0 gives -1. The level is written only
// when a kind is returned.
JBuilder::LodKind JBuilder::parseLodName(const MString& name, MString& holder, int& level, bool& shape) const {
  const std::string lowered = name.toLowerCase().text();
  holder = MString();
  shape = false;
  size_t at = lowered.find("_lodshape");
  char digit = 0;
  if (at != std::string::npos) {
    shape = true;
    // In names such as "armSkin_LODShape2" the number is the last character; without one this is
    // the "e" of "shape", which the digit test below turns away.
    digit = lowered.back();
  } else {
    at = lowered.find("_lod");
    if (at == std::string::npos) return kLodNone;
    const std::string after = lowered.substr(at + 4);
    if (after.size() == 1) {
      digit = after[0];
    } else if (after.size() == 6 && after.compare(1, 5, "shape") == 0) {
      digit = after[0];
      shape = true;
    } else {
      return kLodNone;
    }
  }
  // The cast is needed because isdigit is undefined for negative char values.
  if (!std::isdigit(static_cast<unsigned char>(digit))) return kLodNone;
  const std::string prefix = lowered.substr(0, at);
  LodKind kind = kLodNone;
  if (prefix.size() >= 4 && endsWithIgnoringCase(prefix, "mesh")) kind = kLodMesh;
  else if (prefix.size() >= 4 && endsWithIgnoringCase(prefix, "skin")) kind = kLodSkin;
  if (kind == kLodNone) return kLodNone;
  level = digit - '0' - 1;
  // The prefix is already in lower case, so levels whose names differ only in case share one
  // holder.
  holder = MString(prefix + "LOD");
  return kind;
}

bool JBuilder::isLodShape(const MString& name, LodKind kind, MString& holder, int& level) const {
  bool shape = false;
  return parseLodName(name, holder, level, shape) == kind && shape;
}

// The first form ignores case, the second doesn't. Of the numbered names "collideboxShape0" to
// "collideboxShape19" pass, while "collideboxShape07" and "collideboxShape20" don't.
bool JBuilder::isCollideBoxName(const MString& name) const {
  const std::string& text = name.text();
  if (text.size() >= 11 && strncasecmp(text.c_str(), "collidebox_", 11) == 0) return true;
  const std::string prefix = "collideboxShape";
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string number = text.substr(prefix.size());
  if (number.empty() || number.size() > 2) return false;
  if (!std::all_of(number.begin(), number.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return false;
  }
  if (number.size() == 2 && number[0] == '0') return false;
  return std::stoi(number) <= 19;
}

bool JBuilder::anyDriven(const MFnDependencyNode& transform, const char* const channels[3]) const {
  for (int i = 0; i < 3; ++i) {
    if (!sourceNode(transform, channels[i]).isNull()) return true;
  }
  return false;
}

// Any incoming connection counts as animation, not only a curve. Scale channels are not looked at.
bool JBuilder::isAnimated(const MDagPath& path) const {
  const MFnDependencyNode transform(path.transform());
  return anyDriven(transform, kTranslateChannels) || anyDriven(transform, kRotateChannels) || isIkControlled(path);
}

bool JBuilder::isIkControlled(const MDagPath& path) const { return !ikDrivers(path).empty(); }

std::vector<JBuilder::IkDriver> JBuilder::ikDrivers(const MDagPath& path) const {
  std::vector<IkDriver> drivers;
  for (MDagPath at = path; at.length() > 0; at.pop()) {
    if (!at.node().hasFn(MFn::kTransform)) continue;
    MPlugArray destinations;
    MFnDependencyNode(at.node()).findPlug("message").connectedTo(destinations, false, true);
    for (unsigned int i = 0; i < destinations.length(); ++i) {
      const MObject handle = destinations[i].node();
      // The chain is tested for the path asked about, not for the ancestor whose message plug led
      // to the handle.
      if (handle.hasFn(MFn::kIkHandle) && isInIkChain(MFnIkHandle(handle), path)) drivers.push_back({at, handle});
    }
  }
  return drivers;
}

// The end joint is found as the node that drives the effector's translateX, and is looked up
// beside the effector under the same parent.
bool JBuilder::isInIkChain(const MFnIkHandle& handle, const MDagPath& path) const {
  MDagPath start, end;
  if (!handle.getStartJoint(start) || !handle.getEffector(end)) return false;
  const MObject driver = sourceNode(MFnDependencyNode(end.node()), "translateX");
  end.pop();
  if (driver.isNull() || !end.push(driver)) return false;
  // The end joint belongs to the chain but whatever hangs below it does not, so this test precedes
  // the walk up, where meeting the end first means false.
  if (path == end) return true;
  for (MDagPath at = path; at.length() > 0; at.pop()) {
    if (at == end) return false;
    if (at == start) return true;
  }
  return false;
}

// Merges the keys of all three channels into times without clearing it, so several calls can add
// to one list.
void JBuilder::collectKeyTimes(const MFnDependencyNode& transform, const char* const channels[3],
                               std::vector<MTime>& times) const {
  for (int c = 0; c < 3; ++c) {
    const MPlugArray sources = sourcePlugs(transform, channels[c]);
    for (unsigned int s = 0; s < sources.length(); ++s) {
      const MFnAnimCurve curve(sources[s].node());
      for (unsigned int k = 0; k < curve.numKeys(); ++k) insertKeyTime(curve.time(k), times);
    }
  }
}

void JBuilder::collectTranslateKeyTimes(const MFnDependencyNode& transform, std::vector<MTime>& times) const {
  collectKeyTimes(transform, kTranslateChannels, times);
}

void JBuilder::collectRotateKeyTimes(const MFnDependencyNode& transform, std::vector<MTime>& times) const {
  collectKeyTimes(transform, kRotateChannels, times);
}

// The list must already be sorted. Into 0 and 2 seconds a key at 1 goes between them, a second key
// at 2 changes nothing, and a key before 0 is dropped.
void JBuilder::insertKeyTime(const MTime& time, std::vector<MTime>& times) const {
  if (time < MTime(0.0, MTime::kSeconds)) return;
  const auto later = std::lower_bound(times.begin(), times.end(), time);
  if (later != times.end() && *later == time) return;
  times.insert(later, time);
}

bool JBuilder::findHeartText(const MString& name, int& position) const {
  const size_t at = name.text().find("heart");
  if (at == std::string::npos) return false;
  position = static_cast<int>(at);
  return true;
}

bool JBuilder::isHeartName(const MString& name, bool& relative) const {
  const std::string lowered = name.toLowerCase().text();
  auto endsWith = [&lowered](const std::string& ending) {
    // The name must be longer than the ending, so plain "heart" does not count.
    return lowered.size() > ending.size() && lowered.compare(lowered.size() - ending.size(), ending.size(), ending) == 0;
  };
  if (endsWith("heartabs")) {
    relative = false;
    return true;
  }
  if (endsWith("heart")) {
    relative = true;
    return true;
  }
  return false;
}

// The name is cut just after its first "heart": "boxheartSkin" has it at 3, and the first 8
// characters, "boxheart", must equal a heart group's name, case included.
int JBuilder::heartIndexFor(const MString& name) const {
  int at = 0;
  if (!findHeartText(name, at)) return -1;
  const std::string heartName = name.text().substr(0, static_cast<size_t>(at) + 5);
  for (size_t h = 0; h < hearts.size(); ++h) {
    const J::Text groupName = hearts[h].group.name();
    // The null test keeps std::string from being compared with a null pointer.
    if (static_cast<const char*>(groupName) && heartName == static_cast<const char*>(groupName)) {
      return static_cast<int>(h);
    }
  }
  return -1;
}

void JBuilder::collectInfluenceGroups(const DeferredSkin& record) {
  MDagPathArray influences;
  findSkinCluster(record.mesh).influenceObjects(influences);
  for (unsigned int i = 0; i < influences.length(); ++i) {
    // An influence without a group is passed over here; exportSkin later refuses the skin because
    // of it.
    const J::Group group = J::Group::find(MFnDependencyNode(influences[i].node()).name().asChar());
    if (group.valid()) record.heart->groups.push_back(group);
  }
}

void JBuilder::setSkinLevel(DeferredSkin& record) const {
  // parseLodName may have written a level even for a name that isn't a skin shape, so it is reset.
  // A level below 0 sends the skin straight into the heart's cluster.
  if (!isLodShape(MFnDependencyNode(record.mesh).name(), kLodSkin, record.holder, record.level)) record.level = -1;
}
