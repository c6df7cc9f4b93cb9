/*
 * Builds scene nodes as records owned by the graph and answers queries on them through function
 * sets wrapped around an MObject. createNode makes the record, gives it the attributes its type
 * calls for and links a DAG node to a parent; addParent, makePluginNode and addAttribute extend it
 * afterwards. A function set holds a null object when it was given the wrong kind, and its queries
 * test for that before they reach the record. Parent and child links are stored on both records,
 * so code that changes one list has to change the other.
 */
#include <algorithm>

#include "graph.h"
#include "mayaapi/MFnDagNode.h"
#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/MObject.h"
#include "mayaapi/scene_graph.h"

using MayaHost::NodeRecord;

namespace {

// Callers may pass a null status when they don't want the outcome, so status writes go through
// this check.
void setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
}

// Shared by parent() and child(). An index past the end gives a null object and kInvalidParameter:
// with two nodes, index 1 succeeds and index 2 fails.
MObject nodeAt(const std::vector<NodeRecord*>& nodes, unsigned int index, MStatus* status) {
  setStatus(status, index < nodes.size() ? MStatus::kSuccess : MStatus::kInvalidParameter);
  return index < nodes.size() ? MObject(nodes[index]) : MObject();
}

// Fills a new record according to its type. findPlug refuses a name that isn't in the record, so
// an attribute has to be added here, or later by addAttribute, before it can be set or connected.
void addStandardAttributes(NodeRecord& node) {
  auto add = [&node](const char* name, double value) {
    MayaHost::Attribute attribute;
    attribute.name = name;
    attribute.value.number = value;
    node.attributes.push_back(attribute);
  };
  add("message", 0.0);
  if (MayaHost::isDag(node.type)) {
    add("visibility", 1.0);
    add("intermediateObject", 0.0);
  }
  if (MayaHost::derivesFrom(node.type, MFn::kTransform)) {
    for (const char* part : {"translate", "rotate", "scale"}) {
      // Scale rests at 1 and the other channels at 0, told apart by the first letter: "scaleX"
      // gets 1.0, "translateX" and "rotateX" get 0.0.
      for (const char* axis : {"X", "Y", "Z"}) add((std::string(part) + axis).c_str(), part[0] == 's' ? 1.0 : 0.0);
    }
  }
  if (node.type == MFn::kMesh) {
    add("inMesh", 0.0);
    add("outMesh", 0.0);
  }
  if (MayaHost::derivesFrom(node.type, MFn::kGeometryFilter)) add("inputGeometry", 0.0);
  if (node.type == MFn::kIkHandle) {
    add("startJoint", 0.0);
    add("endEffector", 0.0);
  }
  if (node.type == MFn::kAnimCurve) add("output", 0.0);
  if (node.type == MFn::kSkinClusterFilter) {
    add("outputGeometry", 0.0);
    add("matrix", 0.0);
    add("weightList", 0.0);
    // The array flag can be set only after add(), because the lookup finds the attribute by name
    // in the record. As arrays these two hold their values per element and have none of their own.
    node.attribute("matrix")->array = true;
    node.attribute("weightList")->array = true;
  }
  if (MayaHost::derivesFrom(node.type, MFn::kTransform)) add("worldMatrix", 0.0);
  // Makes four attributes, so that a colour can be connected as a whole or set by channel. For
  // "color" and 0.5 that is "color" at 0.0, then "colorR", "colorG" and "colorB" at 0.5 each.
  auto addColour = [&add](const char* name, double value) {
    add(name, 0.0);
    for (const char* part : {"R", "G", "B"}) add((std::string(name) + part).c_str(), value);
  };
  if (node.type == MFn::kShadingEngine) add("surfaceShader", 0.0);
  if (MayaHost::derivesFrom(node.type, MFn::kLambert)) {
    addColour("color", 0.5);
    addColour("transparency", 0.0);
    addColour("ambientColor", 0.0);
    addColour("incandescence", 0.0);
    add("outColor", 0.0);
  }
  if (node.type == MFn::kPhong) {
    addColour("specularColor", 0.5);
    add("cosinePower", 20.0);
  }
  if (node.type == MFn::kFileTexture) {
    add("fileTextureName", 0.0);
    // The kind is set before a first write so that reading the name as a string succeeds on a new
    // node; a numeric read fails instead.
    node.attribute("fileTextureName")->value.kind = MayaHost::Value::Kind::Text;
    add("outColor", 0.0);
  }
  if (node.type == MFn::kBlendColors) {
    addColour("color1", 1.0);
    addColour("color2", 0.0);
    add("output", 0.0);
  }
  if (node.type == MFn::kCamera) {
    add("orthographic", 0.0);
    add("nearClipPlane", 0.1);
    add("farClipPlane", 10000.0);
    add("focalLength", 35.0);
    add("horizontalFilmAperture", 1.417);
  }
  if (MayaHost::derivesFrom(node.type, MFn::kLight)) {
    addColour("color", 1.0);
    add("intensity", 1.0);
  }
  if (MayaHost::derivesFrom(node.type, MFn::kPolyModifier) || node.type == MFn::kPolyMesh) {
    add("inputPolymesh", 0.0);
  }
}

}  // namespace

const MObject MObject::kNullObj;

MFn::Type MObject::apiType() const { return node_ ? node_->type : MFn::kInvalid; }

// False for a null object whatever the type, so a hasFn test also serves as the null check before
// record() is used.
bool MObject::hasFn(MFn::Type type) const { return node_ && MayaHost::derivesFrom(node_->type, type); }

MFnDependencyNode::MFnDependencyNode(const MObject& object, MStatus* status) {
  setStatus(status, setObject(object));
}

MFnDependencyNode::~MFnDependencyNode() = default;

// A refused object clears the one held before, so the function set can't go on working on its
// former node after a failure.
MStatus MFnDependencyNode::setObject(const MObject& object) {
  if (!object.hasFn(MFn::kDependencyNode)) {
    object_ = MObject();
    return MStatus::kInvalidParameter;
  }
  object_ = object;
  return MStatus::kSuccess;
}

MString MFnDependencyNode::name(MStatus* status) const {
  setStatus(status, object_.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  return object_.isNull() ? MString() : MString(object_.record()->name);
}

// The name is stored as given, with no search for another node of the same name; a caller that
// needs unique names has to make them so first.
MString MFnDependencyNode::setName(const MString& newName, MStatus* status) {
  if (object_.isNull()) {
    setStatus(status, MStatus::kInvalidParameter);
    return MString();
  }
  object_.record()->name = newName.text();
  setStatus(status, MStatus::kSuccess);
  return newName;
}

// Needs no null branch of its own, because apiType() gives kInvalid for a null object and that is
// what gets looked up.
MString MFnDependencyNode::typeName(MStatus* status) const {
  setStatus(status, object_.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  return MString(MayaHost::typeName(object_.apiType()));
}

// Covers the null node as well, since hasAttribute is false for it. The null plug returned on
// failure makes later reads and writes fail with a status, which is why calls can be chained on
// the result.
MPlug MFnDependencyNode::findPlug(const MString& attribute, MStatus* status) const {
  if (!hasAttribute(attribute)) {
    setStatus(status, MStatus(MStatus::kInvalidParameter, "no attribute '" + attribute.text() + "'"));
    return MPlug();
  }
  setStatus(status, MStatus::kSuccess);
  return MPlug(object_, attribute.text());
}

bool MFnDependencyNode::hasAttribute(const MString& attribute, MStatus* status) const {
  setStatus(status, object_.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  return !object_.isNull() && object_.record()->attribute(attribute.text()) != nullptr;
}

// The object is made from the name alone, without consulting the node's attributes. MPlug::child
// takes the name back out of it and checks for itself that the attribute exists.
MObject MFnDependencyNode::attribute(const MString& name, MStatus* status) const {
  if (object_.isNull() || name.length() == 0) {
    setStatus(status, MStatus::kInvalidParameter);
    return MObject();
  }
  setStatus(status, MStatus::kSuccess);
  return MayaHost::attributeObject(name.text());
}

MTypeId MFnDependencyNode::typeId(MStatus* status) const {
  setStatus(status, object_.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  return MTypeId(object_.isNull() ? 0 : object_.record()->typeId);
}

// The record keeps ownership, so the caller must not delete the result. The pointer ends when
// makePluginNode replaces the user node or the record goes.
MPxNode* MFnDependencyNode::userNode(MStatus* status) const {
  setStatus(status, object_.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  return object_.isNull() ? nullptr : object_.record()->userNode.get();
}

MFnDagNode::MFnDagNode(const MObject& object, MStatus* status) {
  // setObject accepts a dependency node of whatever kind, so the narrower DAG test has to come
  // first; otherwise a shader, say, would be taken and then asked for parents.
  const MStatus set = object.hasFn(MFn::kDagNode) ? setObject(object) : MStatus(MStatus::kInvalidParameter);
  setStatus(status, set);
}

MFnDagNode::MFnDagNode(const MDagPath& path, MStatus* status) : MFnDagNode(path.node(), status) {
  // The path is kept only if its node was accepted. getPath then returns this very path, which
  // matters for an instanced node, where another path could lead to the same record.
  if (!object_.isNull()) path_ = path;
}

unsigned int MFnDagNode::parentCount(MStatus* status) const {
  setStatus(status, object_.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  return object_.isNull() ? 0 : static_cast<unsigned int>(object_.record()->parents.size());
}

MObject MFnDagNode::parent(unsigned int index, MStatus* status) const {
  return object_.isNull() ? MObject() : nodeAt(object_.record()->parents, index, status);
}

unsigned int MFnDagNode::childCount(MStatus* status) const {
  setStatus(status, object_.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  return object_.isNull() ? 0 : static_cast<unsigned int>(object_.record()->children.size());
}

MObject MFnDagNode::child(unsigned int index, MStatus* status) const {
  return object_.isNull() ? MObject() : nodeAt(object_.record()->children, index, status);
}

// Decided by the number of paths that pathsOf finds, not by the length of the parents list. The
// unnamed flag has no effect on the answer.
bool MFnDagNode::isInstanced(bool, MStatus* status) const {
  setStatus(status, object_.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  return !object_.isNull() && MayaHost::pathsOf(object_.record()).size() > 1;
}

// With no object, or a node lacking the attribute, findPlug gives a null plug; asBool then returns
// false and reports the failure through status.
bool MFnDagNode::isIntermediateObject(MStatus* status) const {
  return findPlug("intermediateObject").asBool(status);
}

MStatus MFnDagNode::setIntermediateObject(bool intermediate) {
  return findPlug("intermediateObject").setValue(intermediate);
}

// Prefers the path the function set was built from and searches for one only when it was built
// from a bare object.
MStatus MFnDagNode::getPath(MDagPath& path) const {
  if (object_.isNull()) return MStatus::kInvalidParameter;
  if (path_.isValid()) {
    path = path_;
    return MStatus::kSuccess;
  }
  return MDagPath::getAPathTo(object_, path);
}

MDagPath MFnDagNode::dagPath(MStatus* status) const {
  MDagPath path;
  setStatus(status, getPath(path));
  return path;
}

namespace MayaHost {

// A type unknown to kindKnown gives a null object and leaves the graph unchanged. The name is
// taken as it is, and the parent matters only for DAG types.
MObject createNode(MFn::Type type, const std::string& name, const MObject& parent) {
  if (!kindKnown(type)) return MObject();
  Graph& scene = graph();
  // The graph holds pointers to records, not the records themselves, so the raw pointers in
  // parents, children and MObject stay valid when the list grows.
  scene.nodes.push_back(std::make_unique<NodeRecord>());
  NodeRecord* node = scene.nodes.back().get();
  node->type = type;
  node->name = name;
  addStandardAttributes(*node);
  if (isDag(type)) {
    // A null parent, or one that isn't a DAG node, puts the new node under the world, so a DAG
    // node starts with exactly one parent.
    NodeRecord* above = parent.hasFn(MFn::kDagNode) ? parent.record() : &scene.world;
    node->parents.push_back(above);
    above->children.push_back(node);
  }
  return MObject(node);
}

// Makes an instance: the child keeps its parents and gains one more, as when a second transform
// shows a mesh shape that already exists. The child itself and a parent it already has are
// refused, which keeps duplicates out of both lists.
MStatus addParent(const MObject& child, const MObject& parent) {
  if (!child.hasFn(MFn::kDagNode) || !parent.hasFn(MFn::kDagNode) || child == parent) {
    return MStatus::kInvalidParameter;
  }
  NodeRecord* node = child.record();
  if (std::find(node->parents.begin(), node->parents.end(), parent.record()) != node->parents.end()) {
    return MStatus::kInvalidParameter;
  }
  node->parents.push_back(parent.record());
  parent.record()->children.push_back(node);
  return MStatus::kSuccess;
}

// Calling it again replaces the type id and destroys the earlier user node, along with the use of
// pointers handed out by userNode().
MStatus makePluginNode(const MObject& node, unsigned int typeId, MPxNode::Type kind) {
  if (!node.hasFn(MFn::kPluginDependNode)) return MStatus::kInvalidParameter;
  node.record()->typeId = typeId;
  node.record()->userNode = std::make_unique<MPxNode>(kind);
  return MStatus::kSuccess;
}

// Refuses a name the node already has, so the lookup by name stays unambiguous. The name may
// itself contain an index, such as "weightList[3].weights", which setSkinWeight adds for the
// weights of vertex 3.
MStatus addAttribute(const MObject& node, const std::string& name, bool array) {
  if (node.isNull() || name.empty() || node.record()->attribute(name)) return MStatus::kInvalidParameter;
  Attribute attribute;
  attribute.name = name;
  attribute.array = array;
  node.record()->attributes.push_back(attribute);
  return MStatus::kSuccess;
}

}  // namespace MayaHost
