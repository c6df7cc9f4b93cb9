/*
 * Walks the DAG of the scene graph as paths and turns paths into names and matrices. A path holds
 * its nodes from the top down without the world, so an empty path stands for the world, and push
 * accepts only a child of the path's last node. The iterator collects its paths once, when
 * constructed, and then moves an index along that list, so nodes added later are not met.
 */
#include <cmath>

#include "graph.h"
#include "mayaapi/MDagPath.h"
#include "mayaapi/MFnDagNode.h"
#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/MItDag.h"

using MayaHost::NodeRecord;

namespace {

void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

// A missing attribute reads as 0, for a scale channel too.
double number(NodeRecord* node, const char* attribute) {
  const MayaHost::Attribute* found = node->attribute(attribute);
  return found ? found->value.number : 0.0;
}

// The angle is in radians and the signs suit row vectors: for axis 0, a is 1 and b is 2, so a
// quarter turn carries (0, 1, 0) to (0, 0, 1).
MMatrix rotationAbout(int axis, double angle) {
  MMatrix rotation;
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  const double c = std::cos(angle), s = std::sin(angle);
  rotation[a][a] = c;
  rotation[a][b] = s;
  rotation[b][a] = -s;
  rotation[b][b] = c;
  return rotation;
}

// A transform's matrix from its channels: scale, then the rotations about x, y and z, then the translation.
MMatrix localMatrix(NodeRecord* node) {
  MMatrix local;
  // A node that is no transform, such as a shape, adds nothing of its own to the product of its
  // path.
  if (!MayaHost::derivesFrom(node->type, MFn::kTransform)) return local;
  MMatrix scale;
  scale[0][0] = number(node, "scaleX");
  scale[1][1] = number(node, "scaleY");
  scale[2][2] = number(node, "scaleZ");
  MMatrix translation;
  translation[3][0] = number(node, "translateX");
  translation[3][1] = number(node, "translateY");
  translation[3][2] = number(node, "translateZ");
  // A row vector meets the leftmost factor first: with scaleX 2, translateX 5 and no rotation, x =
  // 1 becomes 2 and then 7.
  return scale * rotationAbout(0, number(node, "rotateX")) * rotationAbout(1, number(node, "rotateY")) *
         rotationAbout(2, number(node, "rotateZ")) * translation;
}

bool nameIsUnique(const std::string& name) {
  int count = 0;
  for (const auto& node : MayaHost::graph().nodes) {
    if (MayaHost::isDag(node->type) && node->name == name) ++count;
  }
  return count == 1;
}

void collectBelow(NodeRecord* node, MDagPath path, MFn::Type filter, std::vector<MDagPath>& paths) {
  for (NodeRecord* child : node->children) {
    MDagPath below = path;
    below.push(MObject(child));
    // The filter decides only what is stored; the children of a rejected node are still visited.
    if (filter == MFn::kInvalid || MayaHost::derivesFrom(child->type, filter)) paths.push_back(below);
    collectBelow(child, below, filter, paths);
  }
}

}  // namespace

// Takes the first path of an instanced node, the one that instanceNumber reports as 0; on failure
// the caller's path stays unchanged.
MStatus MDagPath::getAPathTo(const MObject& node, MDagPath& path) {
  const std::vector<std::vector<NodeRecord*>> paths = MayaHost::pathsOf(node.record());
  if (paths.empty()) return MStatus::kInvalidParameter;
  path.nodes_.clear();
  for (NodeRecord* record : paths.front()) path.nodes_.push_back(MObject(record));
  return MStatus::kSuccess;
}

MObject MDagPath::node(MStatus* status) const {
  setStatus(status, MStatus::kSuccess);
  return nodes_.empty() ? MObject(&MayaHost::graph().world) : nodes_.back();
}

MObject MDagPath::transform(MStatus* status) const {
  // Searches from the end upwards, so a path to a shape gives the nearest transform above it.
  for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node) {
    if (node->hasFn(MFn::kTransform)) {
      setStatus(status, MStatus::kSuccess);
      return *node;
    }
  }
  setStatus(status, MStatus::kInvalidParameter);
  return MObject();
}

unsigned int MDagPath::childCount(MStatus* status) const {
  setStatus(status, MStatus::kSuccess);
  return static_cast<unsigned int>(node().record()->children.size());
}

MObject MDagPath::child(unsigned int index, MStatus* status) const { return MFnDagNode(node()).child(index, status); }

MStatus MDagPath::push(const MObject& child) {
  // For an empty path node() is the world, so the first push is checked against the top-level
  // nodes.
  const std::vector<NodeRecord*>& children = node().record()->children;
  for (NodeRecord* candidate : children) {
    if (candidate == child.record()) {
      nodes_.push_back(child);
      return MStatus::kSuccess;
    }
  }
  return MStatus::kInvalidParameter;
}

MStatus MDagPath::pop(unsigned int count) {
  // Checked before the unsigned subtraction, which would wrap; popping the full length leaves the
  // world.
  if (count > nodes_.size()) return MStatus::kInvalidParameter;
  nodes_.resize(nodes_.size() - count);
  return MStatus::kSuccess;
}

unsigned int MDagPath::instanceNumber(MStatus* status) const {
  const std::vector<std::vector<NodeRecord*>> paths = MayaHost::pathsOf(node().record());
  for (size_t i = 0; i < paths.size(); ++i) {
    // Comparing the lengths first keeps paths[i][n] in range below.
    bool same = paths[i].size() == nodes_.size();
    for (size_t n = 0; same && n < nodes_.size(); ++n) same = paths[i][n] == nodes_[n].record();
    if (same) {
      setStatus(status, MStatus::kSuccess);
      return static_cast<unsigned int>(i);
    }
  }
  setStatus(status, MStatus::kInvalidParameter);
  return 0;
}

MString MDagPath::fullPathName(MStatus* status) const {
  setStatus(status, MStatus::kSuccess);
  std::string name;
  for (const MObject& node : nodes_) name += "|" + node.record()->name;
  return MString(name);
}

MString MDagPath::partialPathName(MStatus* status) const {
  setStatus(status, MStatus::kSuccess);
  if (nodes_.empty()) return MString();
  const std::string& name = nodes_.back().record()->name;
  return nameIsUnique(name) ? MString(name) : fullPathName();
}

MMatrix MDagPath::inclusiveMatrix(MStatus* status) const {
  setStatus(status, MStatus::kSuccess);
  MMatrix world;
  // Each local matrix goes on the left: for |a|b the product is b's matrix times a's, so a point
  // passes through b first.
  for (const MObject& node : nodes_) world = localMatrix(node.record()) * world;
  return world;
}

MMatrix MDagPath::exclusiveMatrix(MStatus* status) const {
  MDagPath above = *this;
  above.pop();
  return above.inclusiveMatrix(status);
}

MItDag::MItDag(TraversalType, MFn::Type filter, MStatus* status) {
  collectBelow(&MayaHost::graph().world, MDagPath(), filter, paths_);
  setStatus(status, MStatus::kSuccess);
}

MStatus MItDag::next() {
  // At the end the index stays put, so repeated calls fail alike.
  if (isDone()) return MStatus::kFailure;
  ++at_;
  return MStatus::kSuccess;
}

MStatus MItDag::reset() {
  at_ = 0;
  return MStatus::kSuccess;
}

MStatus MItDag::getPath(MDagPath& path) const {
  // Past the last path the caller's path is left untouched.
  if (isDone()) return MStatus::kFailure;
  path = paths_[at_];
  return MStatus::kSuccess;
}

MObject MItDag::currentItem(MStatus* status) const {
  setStatus(status, isDone() ? MStatus::kFailure : MStatus::kSuccess);
  return isDone() ? MObject() : paths_[at_].node();
}

MString MItDag::fullPathName(MStatus* status) const {
  setStatus(status, isDone() ? MStatus::kFailure : MStatus::kSuccess);
  return isDone() ? MString() : paths_[at_].fullPathName();
}

unsigned int MItDag::depth(MStatus* status) const {
  setStatus(status, isDone() ? MStatus::kFailure : MStatus::kSuccess);
  return isDone() ? 0 : paths_[at_].length();
}
