/*
 * Exports a placeholder group whose children are detail levels of one mesh. The children's names
 * give their order, each level becomes a mesh named after the group, and the meshes are collected
 * in a holder that one instance under the exported group refers to. A map from mesh to holder lets
 * a later group built wholly from reused meshes share the earlier holder. The name parsing and
 * level collection take the prefix as a parameter, so they are not tied to meshes.
 */
#include "meshes/mesh_lod.h"

#include <string.h>

#include <vector>

#include "exporter_log.h"
#include "jexport.h"
#include "maxsdk/inode.h"
#include "meshes/mesh_mgr.h"
#include "walk/node_kinds.h"
#include "walk/object_creation.h"

namespace {

const char kDetailPrefix[] = "mesh_lod";

Utils::String levelName(int level, const char* groupName) { return lodLevelName(kDetailPrefix, level, groupName); }

}  // namespace

// Expects the prefix, one digit from 1 to 9 and at least one more character. "mesh_lod2_tree"
// gives level 2 and the rest "_tree", underscore included. A null node simply fails, and both
// outputs may be null.
bool parseLodName(INode* node, const char* prefix, int* level, Utils::String* rest) {
  const char* name = node ? node->GetName() : nullptr;
  const size_t length = strlen(prefix);
  if (!name || strlen(name) < length + 2 || strncmp(name, prefix, length) != 0) return false;
  const char digit = name[length];
  if (digit < '1' || digit > '9') return false;
  if (level) *level = digit - '0';
  if (rest) *rest = Utils::String(name + length + 1);
  return true;
}

bool parseMeshLodName(INode* node, int* level, Utils::String* rest) {
  return parseLodName(node, kDetailPrefix, level, rest);
}

Utils::String lodLevelName(const char* prefix, int level, const char* groupName) {
  Utils::String name(prefix);
  name += level;
  name += "_";
  name += groupName;
  return name;
}

// Children may come in any order, as each goes into the slot of its level; of two with the same
// level, the later one stays. Levels 1 and 3 alone leave slot 2 empty and fail the group. A group
// with no detail children succeeds with an empty list.
bool collectLodLevels(INode* group, const char* prefix, std::vector<INode*>& levels) {
  const char* groupName = group->GetName();
  levels.clear();
  for (int i = 0; i < group->NumberOfChildren(); ++i) {
    INode* child = group->GetChildNode(i);
    int level = 0;
    if (!parseLodName(child, prefix, &level, nullptr)) {
      EXPORTER_WARNING("Not exporting node '%s' under lod group node '%s' - it is not a lod detail node",
                       child ? child->GetName() : "", groupName);
      continue;
    }
    if (levels.size() < static_cast<size_t>(level)) levels.resize(static_cast<size_t>(level), nullptr);
    levels[static_cast<size_t>(level - 1)] = child;
  }
  for (size_t n = 0; n < levels.size(); ++n) {
    if (levels[n]) continue;
    EXPORTER_ERROR("For lod group node '%s', detail level %d is missing", groupName, static_cast<int>(n + 1));
    return false;
  }
  return true;
}

// An existing holder is returned after the error, without the node's settings being applied to it
// again.
J::LodHolder findOrCreateLodHolder(JExport& run, const Utils::String& name, INode* node) {
  J::LodHolder holder = J::LodHolder::find(name);
  if (holder.valid()) {
    EXPORTER_ERROR("LodHolder '%s' already exists. Can't create.", static_cast<const char*>(name));
    return holder;
  }
  holder = J::LodHolder::create(name, J::Database());
  run.tagCreated(holder);
  if (holder.valid()) run.applyLodInfo(node, holder);
  return holder;
}

// One child with a detail name is enough; the others are sorted out in collectLodLevels.
bool isMeshLodGroup(INode* node) {
  if (!node || nodeKind(node) != kKindPlaceholder) return false;
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    if (parseMeshLodName(node->GetChildNode(i))) return true;
  }
  return false;
}

Utils::String lodNodeName(INode* node, const char* prefix) {
  int level = 0;
  INode* parent = node->GetParentNode();
  if (!parent || !parseLodName(node, prefix, &level, nullptr)) return Utils::String(node->GetName());
  return lodLevelName(prefix, level + 1, parent->GetName());
}

Utils::String meshLodNodeName(INode* node) { return lodNodeName(node, kDetailPrefix); }

J::LodHolder MeshMgr::lodHolderOfMesh(const J::Mesh& mesh) {
  const J::LodHolder* holder = lodHolders_.find(mesh);
  return holder ? *holder : J::LodHolder();
}

// The first holder recorded for a mesh stays, even if the mesh is later added to another one.
void MeshMgr::setLodHolderOfMesh(const J::Mesh& mesh, const J::LodHolder& holder) {
  if (!lodHolders_.find(mesh)) lodHolders_.insert(mesh, holder);
}

J::LodHolder MeshMgr::createLodHolder(INode* node) {
  return findOrCreateLodHolder(run_, Utils::String("meshLOD_") + node->GetName(), node);
}

J::Object MeshMgr::exportLodGroup(INode* node, const J::Group& parent) {
  const char* groupName = node->GetName();
  std::vector<INode*> levels;
  // Checked before the group is made, so a missing level leaves nothing behind in the database.
  if (!collectLodLevels(node, kDetailPrefix, levels)) return J::Object();
  const J::Object group = run_.exportGroup(node, parent);
  std::vector<J::Mesh> meshes;
  bool allReused = true;
  for (size_t n = 0; n < levels.size(); ++n) {
    const int level = static_cast<int>(n + 1);
    bool reused = false;
    const J::Mesh mesh = meshForNode(levels[n], levelName(level, groupName), reused, node);
    if (!mesh.valid()) {
      EXPORTER_ERROR("Failed to create/obtain mesh for detail level %d of Lod node '%s'", level, groupName);
      return J::Object();
    }
    if (!reused) {
      // The settings come from the group node, not from the level's own node, and a reused mesh
      // keeps those it already has.
      run_.applyGeomConfig(node, mesh);
      allReused = false;
    }
    meshes.push_back(mesh);
  }
  // A single newly made mesh rules out sharing, since no earlier holder can contain it. The
  // emptiness test guards meshes[0], because allReused stays true when there are no levels.
  J::LodHolder holder = allReused && !meshes.empty() ? lodHolderOfMesh(meshes[0]) : J::LodHolder();
  if (!holder.valid()) {
    holder = createLodHolder(node);
    if (!holder.valid()) {
      EXPORTER_ERROR("LodHolder '%s' could not be created.", groupName);
      return J::Object();
    }
    if (meshes.size() < 2) {
      EXPORTER_WARNING("LodHolder '%s' has only %d levels. Expect 2 or more", groupName, static_cast<int>(meshes.size()));
    }
    for (size_t n = 0; n < meshes.size(); ++n) {
      // Only a warning: if level 1 has 500 triangles and level 2 has 800, level 2 is still added.
      if (n > 0 && meshes[n].triangleCount() > meshes[n - 1].triangleCount()) {
        EXPORTER_WARNING("LodHolder '%s' mesh '%s' has more triangles  than previous levels.", groupName,
                         static_cast<const char*>(meshes[n].name()));
      }
      // The holder counts from 0, so the node named level 1 becomes its entry 0.
      holder.addLod(static_cast<unsigned int>(n), meshes[n]);
      setLodHolderOfMesh(meshes[n], holder);
      meshes[n].adviseResidency(1, 1, nullptr);
    }
  }
  checkLodHolderCentring(holder);
  // Runs for a shared holder as well: each group node gets its own instance, while the meshes and
  // holder exist once.
  if (holder.valid() && group.valid()) {
    const Utils::String instanceName = Utils::String("meshLOD_") + run_.engineName(node);
    run_.createInstance(instanceName, holder, J::Group::cast(group));
  }
  return group;
}
