// Level-of-detail groups of skins: the twins of the mesh groups, with "skin_lod" detail names, exported at
// their heart's end as one holder in the heart's cluster whose levels share the joints of level 1.
#include <vector>

#include "exporter_log.h"
#include "jexport.h"
#include "jserver/lodholder.h"
#include "maxsdk/inode.h"
#include "meshes/mesh_lod.h"
#include "skins/skin_mgr.h"
#include "walk/node_kinds.h"
#include "walk/object_creation.h"

namespace {

// Shared by the name parser, the level collection and the level names, which must agree on it.
const char kDetailPrefix[] = "skin_lod";

}  // namespace

bool parseSkinLodName(INode* node, int* level, Utils::String* rest) {
  return parseLodName(node, kDetailPrefix, level, rest);
}

// One child with a level name is enough to make a placeholder a group; its other children are not
// checked.
bool isSkinLodGroup(INode* node) {
  if (!node || nodeKind(node) != kKindPlaceholder) return false;
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    if (parseSkinLodName(node->GetChildNode(i))) return true;
  }
  return false;
}

Utils::String skinLodNodeName(INode* node) { return lodNodeName(node, kDetailPrefix); }

void SkinMgr::exportSkinLodGroup(INode* group, HeartInfo& heart) {
  const char* groupName = group->GetName();
  std::vector<INode*> levels;
  if (!collectLodLevels(group, kDetailPrefix, levels)) return;
  std::vector<J::Skin> skins;
  // Empty for the first level, whose `skinForNode` call fills it; later levels are checked against
  // its count.
  Utils::Vector<int32_t> levelOneJoints;
  for (size_t n = 0; n < levels.size(); ++n) {
    const int level = static_cast<int>(n + 1);
    run_.geomConfigMgr->pushNode(levels[n]);
    const J::Skin skin = skinForNode(levels[n], lodLevelName(kDetailPrefix, level, groupName), heart, levelOneJoints);
    // Popped before the validity check, so the early return below leaves the configuration stack
    // balanced.
    run_.geomConfigMgr->popNode(levels[n]);
    if (!skin.valid()) {
      EXPORTER_ERROR("Failed to create/obtain skin for detail level %d of Lod node '%s'", level, groupName);
      // One failed level gives up the whole group: no holder is made, though skins of earlier
      // levels already exist.
      return;
    }
    skins.push_back(skin);
  }
  J::LodHolder holder = findOrCreateLodHolder(run_, Utils::String("skinLOD_") + groupName, group);
  if (!holder.valid()) {
    EXPORTER_ERROR("LodHolder '%s' could not be created.", groupName);
    return;
  }
  if (skins.size() < 2) {
    EXPORTER_WARNING("LodHolder '%s' has only %d levels. Expect 2 or more", groupName, static_cast<int>(skins.size()));
  }
  for (size_t n = 0; n < skins.size(); ++n) {
    // Levels should get coarser: 500 triangles followed by 800 draws a warning, but the level is
    // still added.
    if (n > 0 && skins[n].triangleCount() > skins[n - 1].triangleCount()) {
      EXPORTER_WARNING("LodHolder '%s' skin '%s' has more triangles  than previous levels.", groupName,
                       static_cast<const char*>(skins[n].name()));
    }
    // Holder indices start at 0, so level 1 goes in at index 0.
    holder.addLod(static_cast<unsigned int>(n), skins[n]);
    skins[n].adviseResidency(1, 1, nullptr);
  }
  checkLodHolderCentring(holder);
  // Only the holder joins the cluster; the skins are reached through it.
  if (holder.valid()) addToCluster(holder, heart);
}
