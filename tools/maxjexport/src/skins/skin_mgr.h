// The skin manager of an export run: the nodes with a Skin modifier recorded at validation together with
// their bones; the bones exported as groups of their heart, with rods to their child bones and a joint marker
// when the heart shows bones; and, at the end of each heart, the skins whose bones it holds, made as engine
// skins (or level-of-detail holders of skins) in the heart's cluster, their wedges weighted by the joints'
// transform indices.
#pragma once

#include <stdint.h>

#include "anim/heart_info.h"
#include "jserver/group.h"
#include "jserver/skin.h"
#include "jutils/avl_tree.h"
#include "jutils/object.h"
#include "jutils/vector.h"
#include "skins/skin_weights.h"

class INode;
class ISkinContextData;
class JExport;
class Mesh;

class SkinMgr : public Utils::Object {
 public:
  explicit SkinMgr(JExport& run) : run_(run) {}

  // Records a skin node and its bones; false after the error when the node has no skin interface.
  bool registerSkin(INode* node);
  bool isBone(INode* node) const { return bones_.find(node) != nullptr; }
  // The bone's group under the parent, with its rods and joint marker when its heart shows bones.
  J::Object exportBone(INode* bone, const J::Group& parent);
  // Exports the recorded skins whose bones all lie under the heart node, and forgets them.
  void exportHeartSkins(const Utils::Ref<HeartInfo>& heart);
  // Warns about every skin that no heart exported.
  void reportPending();

  void exportSkins(const Utils::Vector<INode*>& nodes, HeartInfo& heart);
  void exportSkin(INode* node, HeartInfo& heart);
  void exportSkinLodGroup(INode* group, HeartInfo& heart);
  // The engine skin of that name for the node, weighted by the joints of the heart; `levelOneJoints`, when
  // empty, takes the skin's joints, and otherwise must have as many. An invalid skin after the error.
  J::Skin skinForNode(INode* node, const char* name, HeartInfo& heart, Utils::Vector<int32_t>& levelOneJoints);
  void fillSkin(INode* node, INode* heartNode, Mesh& mesh, ISkinContextData* points, bool ambientColours,
                bool diffuseColours, bool vertexAlpha, const J::Skin& skin, const Utils::Vector<int32_t>& joints);

 private:
  // The transform index in the heart's cluster of each bone slot (-1 for an empty slot); false after the error.
  bool jointsOf(INode* node, const char* name, HeartInfo& heart, Utils::Vector<int32_t>& joints);
  void showBone(INode* bone, const J::Group& group, const HeartInfo& heart);
  bool bonesUnder(INode* node, INode* heartNode) const;
  void addToCluster(const J::Geom& geom, HeartInfo& heart);

  JExport& run_;
  Utils::Vector<INode*> pendingSkins_;
  Utils::AVLTree<INode*, bool> bones_;
};

// Skin detail nodes: "skin_lod", a level digit 1 to 9 and at least one more character; a placeholder with
// such a child is a skin level-of-detail group, which the walk leaves to the heart's end.
bool parseSkinLodName(INode* node, int* level = nullptr, Utils::String* rest = nullptr);
bool isSkinLodGroup(INode* node);
// "skin_lod", the level plus one, "_" and the parent's name for a detail node; the node's own name otherwise.
Utils::String skinLodNodeName(INode* node);
