// The records behind the API's handles: nodes with their kinds, attributes, DAG parents and children, and the
// connections between plugs; the one scene of the process with its file, frame rate and current time.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostscene/scene.h"
#include "mayaapi/MFn.h"
#include "mayaapi/MObject.h"
#include "mayaapi/MPxNode.h"
#include "mayaapi/MTime.h"

namespace MayaHost {

struct Value {
  enum class Kind { Number, Text };
  Kind kind = Kind::Number;
  double number = 0.0;
  std::string text;
};

struct Attribute {
  std::string name;
  bool array = false;
  Value value;
  std::map<unsigned int, Value> elements;  // by logical index
};

struct NodeRecord {
  MFn::Type type = MFn::kInvalid;
  std::string name;
  std::vector<Attribute> attributes;
  std::vector<NodeRecord*> parents;
  std::vector<NodeRecord*> children;
  // A plug-in node's registered type id and its plug-in part.
  unsigned int typeId = 0;
  std::unique_ptr<MPxNode> userNode;

  Attribute* attribute(const std::string& attributeName);
};

struct PlugRef {
  NodeRecord* node = nullptr;
  std::string attribute;
  int index = -1;
  bool operator==(const PlugRef& other) const {
    return node == other.node && attribute == other.attribute && index == other.index;
  }
};

struct Connection {
  PlugRef source;
  PlugRef destination;
};

// The polygons that a set holds of a mesh, and the component handle that stands for them.
struct SetMembers {
  NodeRecord* set = nullptr;
  NodeRecord* mesh = nullptr;
  std::vector<unsigned int> polygons;
  std::unique_ptr<NodeRecord> component;
};

// A transform that the model's keys move, its node in the model, and which of its channels the keys drive.
struct KeyedTransform {
  NodeRecord* transform = nullptr;
  const HostScene::Node* node = nullptr;
  bool moved = false;
  bool turned = false;
};

struct Graph {
  Graph();

  std::vector<std::unique_ptr<NodeRecord>> nodes;
  NodeRecord world;
  std::vector<Connection> connections;
  // The polygons of each mesh node, and the sets' memberships in the order they were made.
  std::map<const NodeRecord*, std::shared_ptr<const HostScene::Mesh>> polygons;
  std::vector<SetMembers> setMembers;
  std::unique_ptr<HostScene::Scene> model;
  std::vector<KeyedTransform> keyed;
  // The objects that stand for attributes by name, each made once.
  std::map<std::string, std::unique_ptr<NodeRecord>> attributeObjects;
  std::string file;
  std::string folder;
  MTime::Unit uiUnit = MTime::kFilm;
  MTime current{0.0, MTime::kFilm};
};

// The scene of the process.
Graph& graph();
// Empties the scene.
void resetGraph();

// Whether a node of the kind answers for the other kind too.
bool derivesFrom(MFn::Type type, MFn::Type base);
const char* typeName(MFn::Type type);
bool isDag(MFn::Type type);
// Whether the kind is one the scene can hold.
bool kindKnown(MFn::Type type);

// Every path of the node, each from its top-level node down; the world's is empty.
std::vector<std::vector<NodeRecord*>> pathsOf(NodeRecord* node);

// Places every keyed transform as its keys give it at the time: positions between keys linearly, rotations on
// the sphere, the first and last keys held outside them.
void evaluateKeyedTransforms(double seconds);

// The object of the attribute name, made at its first use.
MObject attributeObject(const std::string& name);
// The polygons of the mesh node; null when it has none.
const HostScene::Mesh* meshPolygons(const NodeRecord* mesh);

}  // namespace MayaHost
