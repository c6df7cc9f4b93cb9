/*
 * Keeps the one graph of the process and answers questions about kinds and DAG paths. Kinds are
 * rows of a table that name their base, and derivesFrom climbs these rows; isDag and kindKnown
 * rest on it. pathsOf climbs the parent links of the node records in the same way until it meets
 * the world. resetGraph empties the scene for reuse but leaves the world record and the attribute
 * objects in place.
 */
#include "graph.h"

namespace MayaHost {
namespace {

struct KindEntry {
  MFn::Type type;
  MFn::Type base;
  const char* name;
};

// Each kind with the kind it derives from.
const KindEntry kKinds[] = {
    {MFn::kBase, MFn::kInvalid, "base"},
    {MFn::kNamedObject, MFn::kBase, "namedObject"},
    {MFn::kDependencyNode, MFn::kNamedObject, "dependNode"},
    {MFn::kDagNode, MFn::kDependencyNode, "dagNode"},
    {MFn::kWorld, MFn::kDagNode, "world"},
    {MFn::kTransform, MFn::kDagNode, "transform"},
    {MFn::kJoint, MFn::kTransform, "joint"},
    {MFn::kIkHandle, MFn::kTransform, "ikHandle"},
    {MFn::kIkEffector, MFn::kTransform, "ikEffector"},
    {MFn::kAnimCurve, MFn::kDependencyNode, "animCurve"},
    {MFn::kCamera, MFn::kDagNode, "camera"},
    {MFn::kMesh, MFn::kDagNode, "mesh"},
    {MFn::kLight, MFn::kDagNode, "light"},
    {MFn::kAmbientLight, MFn::kLight, "ambientLight"},
    {MFn::kDirectionalLight, MFn::kLight, "directionalLight"},
    {MFn::kPointLight, MFn::kLight, "pointLight"},
    {MFn::kSpotLight, MFn::kLight, "spotLight"},
    {MFn::kSet, MFn::kDependencyNode, "objectSet"},
    {MFn::kShadingEngine, MFn::kSet, "shadingEngine"},
    {MFn::kLambert, MFn::kDependencyNode, "lambert"},
    {MFn::kPhong, MFn::kLambert, "phong"},
    {MFn::kFileTexture, MFn::kDependencyNode, "file"},
    {MFn::kBlendColors, MFn::kDependencyNode, "blendColors"},
    {MFn::kGeometryFilter, MFn::kDependencyNode, "geometryFilter"},
    {MFn::kWeightGeometryFilter, MFn::kGeometryFilter, "weightGeometryFilter"},
    {MFn::kSkinClusterFilter, MFn::kGeometryFilter, "skinCluster"},
    {MFn::kPolyModifier, MFn::kDependencyNode, "polyModifier"},
    {MFn::kPolyTweak, MFn::kPolyModifier, "polyTweak"},
    {MFn::kPolyTriangulate, MFn::kPolyModifier, "polyTriangulate"},
    {MFn::kPolyNormal, MFn::kPolyModifier, "polyNormal"},
    {MFn::kPolyMesh, MFn::kDependencyNode, "polyMesh"},
    {MFn::kPluginDependNode, MFn::kDagNode, "pluginDependNode"},
    {MFn::kPlugin, MFn::kBase, "plugin"},
};

// Null for a kind outside the table, kInvalid among them, which is what ends the climb in
// derivesFrom.
const KindEntry* kindEntry(MFn::Type type) {
  for (const KindEntry& entry : kKinds) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

// Climbs depth first with the nodes passed so far in below, lowest first, hence the reversed copy
// at the world. A mesh under two top-level transforms A and B gives A, mesh and B, mesh. A branch
// that ends without reaching the world adds no path, and the parent links must hold no cycle.
void collectPaths(NodeRecord* node, std::vector<NodeRecord*>& below,
                  std::vector<std::vector<NodeRecord*>>& paths) {
  if (node->type == MFn::kWorld) {
    paths.emplace_back(below.rbegin(), below.rend());
    return;
  }
  below.push_back(node);
  for (NodeRecord* parent : node->parents) collectPaths(parent, below, paths);
  below.pop_back();
}

}  // namespace

// The pointer goes into the vector and holds only until attributes are added or removed.
Attribute* NodeRecord::attribute(const std::string& attributeName) {
  for (Attribute& candidate : attributes) {
    if (candidate.name == attributeName) return &candidate;
  }
  return nullptr;
}

Graph::Graph() {
  world.type = MFn::kWorld;
  world.name = "world";
}

Graph& graph() {
  static Graph theGraph;
  return theGraph;
}

MObject attributeObject(const std::string& name) {
  // The record is held by pointer, so its address stays the same for a name while the map grows.
  std::unique_ptr<NodeRecord>& made = graph().attributeObjects[name];
  if (!made) {
    made = std::make_unique<NodeRecord>();
    made->name = name;
  }
  return MObject(made.get());
}

void resetGraph() {
  Graph& scene = graph();
  // Connections, memberships and the world's children hold plain pointers to node records, so they
  // are emptied before the nodes are destroyed. Likewise keyed points into the model and goes
  // before it.
  scene.connections.clear();
  scene.setMembers.clear();
  scene.polygons.clear();
  scene.world.children.clear();
  scene.nodes.clear();
  scene.keyed.clear();
  scene.model.reset();
  scene.file.clear();
  scene.folder.clear();
  scene.uiUnit = MTime::kFilm;
  scene.current = MTime(0.0, MTime::kFilm);
}

bool derivesFrom(MFn::Type type, MFn::Type base) {
  // A joint climbs to transform and then dagNode, so it counts as both. A kind in the table
  // derives from itself; one outside it derives from nothing.
  for (const KindEntry* entry = kindEntry(type); entry; entry = kindEntry(entry->base)) {
    if (entry->type == base) return true;
  }
  return false;
}

const char* typeName(MFn::Type type) {
  const KindEntry* entry = kindEntry(type);
  return entry ? entry->name : "";
}

const HostScene::Mesh* meshPolygons(const NodeRecord* mesh) {
  const auto found = graph().polygons.find(mesh);
  return found == graph().polygons.end() ? nullptr : found->second.get();
}

bool isDag(MFn::Type type) { return derivesFrom(type, MFn::kDagNode); }

bool kindKnown(MFn::Type type) {
  // The world is left out because the graph holds it as a member of its own, outside nodes.
  return derivesFrom(type, MFn::kDependencyNode) && type != MFn::kWorld;
}

std::vector<std::vector<NodeRecord*>> pathsOf(NodeRecord* node) {
  std::vector<std::vector<NodeRecord*>> paths;
  if (!node || node->type == MFn::kWorld) return paths;
  std::vector<NodeRecord*> below;
  collectPaths(node, below, paths);
  return paths;
}

}  // namespace MayaHost
