/*
 * Turns skinned nodes into skins bound to the joints of a heart's cluster. Skins are first
 * registered, which marks their bones and puts them on a pending list; bones are exported as
 * groups, and a heart then takes the pending skins whose bones all lie under it. For each one the
 * bones become joint indices, the evaluated mesh is filled in the heart's space, and weights are
 * set per wedge. Registration must come before the bones are shown and before a heart collects its
 * skins, and what no heart takes is reported from the list.
 */
#include "skins/skin_mgr.h"

#include "export_options.h"
#include "exporter_log.h"
#include "jexport.h"
#include "jserver/cluster.h"
#include "jserver/mesh.h"
#include "maxsdk/inode.h"
#include "maxsdk/mesh.h"
#include "maxsdk/modifiers.h"
#include "meshes/mesh_lod.h"
#include "skins/skin_lookup.h"
#include "walk/node_kinds.h"
#include "walk/object_creation.h"

namespace {

const char kJointMarker[] = "__jexport_joint";

// The host vertices whose corners made each wedge, by wedge index.
using WedgeMap = Utils::AVLTree<uint32_t, Utils::Vector<uint32_t>>;

// A wedge can serve corners of several faces, so its list grows over the whole fill and may name
// the same vertex more than once.
void addCorner(WedgeMap& wedges, uint32_t wedge, uint32_t vertex) {
  if (!wedges.find(wedge)) wedges.insert(wedge, Utils::Vector<uint32_t>());
  wedges.find(wedge)->add(vertex);
}

}  // namespace

bool SkinMgr::registerSkin(INode* node) {
  ISkin* skin = skinOfNode(node);
  if (!skin) {
    EXPORTER_ERROR("Problem validating Skin '%s'", node->GetName());
    return false;
  }
  const Utils::Vector<INode*> bones = collectBones(skin);
  for (uint32_t i = 0; i < bones.count(); ++i) {
    // Skins may share bones; the check keeps each bone in the tree once.
    if (!isBone(bones[i])) bones_.insert(bones[i], true);
  }
  pendingSkins_.add(node);
  return true;
}

// The group is made and returned even outside a heart; only the display of the bone depends on the
// heart's settings.
J::Object SkinMgr::exportBone(INode* bone, const J::Group& parent) {
  const J::Object made = run_.exportGroup(bone, parent);
  const Utils::Ref<HeartInfo> heart = run_.animMgr->currentHeart();
  if (!heart) {
    EXPORTER_WARNING("Bone '%s' is not under a heart. Skins on this bone won't export", bone->GetName());
    return made;
  }
  const J::Group group = J::Group::cast(made);
  if (heart->showBones && group.valid()) showBone(bone, group, *heart);
  return made;
}

void SkinMgr::showBone(INode* bone, const J::Group& group, const HeartInfo& heart) {
  const J::Shader shader = run_.meshMgr->defaultShader(false, false, false, false);
  const Utils::String boneName(bone->GetName());
  for (int i = 0; i < bone->NumberOfChildren(); ++i) {
    INode* child = bone->GetChildNode(i);
    // Rods lead only to children that a registered skin uses as bones.
    if (!child || !isBone(child)) continue;
    Maths::Vec3<float> position, scale;
    Maths::Quat4f orientation;
    run_.nodeTransform(child, position, orientation, scale, 0);
    const Utils::String rodName = boneName + "_" + child->GetName();
    J::Mesh rod = J::Mesh::create(rodName, J::Database());
    if (!rod.valid()) continue;
    run_.tagCreated(rod);
    // The rod starts at the bone's own origin and ends at the child's position, as its instance
    // goes under the bone's group.
    rod.addRod(Maths::Vec3<float>(0, 0, 0), position, exportScale * heart.boneRadius, shader);
    run_.createInstance(rodName, rod, group);
  }
  // One box, found by its name, serves all joints; each bone gets only an instance of it.
  J::Mesh marker = J::Mesh::find(kJointMarker);
  if (!marker.valid()) {
    marker = J::Mesh::create(kJointMarker, J::Database());
    run_.tagCreated(marker);
    // Half the box's side, twice the rod's radius: with a scale of 0.5 and a bone radius of 2,
    // rods have radius 1 and the box is 4 wide.
    const float r = 2.0f * exportScale * heart.boneRadius;
    marker.addBox(Maths::Box3f(Maths::Vec3<float>(-r, -r, -r), Maths::Vec3<float>(r, r, r)), shader);
  }
  if (marker.valid()) run_.createInstance(boneName, marker, group);
}

// Climbs from each bone through its parents until it meets the heart's node or runs out. The
// heart's node itself counts as under the heart, and a skin without bones passes for any heart.
bool SkinMgr::bonesUnder(INode* node, INode* heartNode) const {
  const Utils::Vector<INode*> bones = collectBones(skinOfNode(node));
  for (uint32_t i = 0; i < bones.count(); ++i) {
    INode* at = bones[i];
    while (at && at != heartNode) at = at->GetParentNode();
    if (!at) return false;
  }
  return true;
}

void SkinMgr::exportHeartSkins(const Utils::Ref<HeartInfo>& heart) {
  Utils::Vector<INode*> selected;
  for (uint32_t i = 0; i < pendingSkins_.count(); ++i) {
    if (bonesUnder(pendingSkins_[i], heart->node)) selected.add(pendingSkins_[i]);
  }
  if (!selected.count()) return;
  exportSkins(selected, *heart);
  // Removed whether or not the export succeeded, so no other heart tries them again and
  // `reportPending` names only skins that no heart took.
  pendingSkins_.remove(selected);
}

void SkinMgr::reportPending() {
  for (uint32_t i = 0; i < pendingSkins_.count(); ++i) {
    EXPORTER_WARNING("Skin '%s' not exported - no heart holds all of its bones", pendingSkins_[i]->GetName());
  }
}

void SkinMgr::exportSkins(const Utils::Vector<INode*>& nodes, HeartInfo& heart) {
  Utils::Vector<INode*> plain, groups;
  for (uint32_t i = 0; i < nodes.count(); ++i) {
    INode* node = nodes[i];
    INode* parent = node->GetParentNode();
    if (parseSkinLodName(node) && parent && nodeKind(parent) == kKindPlaceholder) {
      uint32_t listed = 0;
      // Each level of a group is pending by itself, but the group is exported as a whole, so three
      // levels must list their parent once.
      if (!groups.locate(parent, listed)) groups.add(parent);
    } else {
      plain.add(node);
    }
    const Utils::Vector<INode*> bones = collectBones(skinOfNode(node));
    for (uint32_t b = 0; b < bones.count(); ++b) {
      const J::Group group = J::Group::find(bones[b]->GetName());
      // The heart gets the bones' groups before makeCluster is called; the skins below then look
      // up their joints in that heart and join its cluster.
      if (group.valid()) heart.addGroup(group);
    }
  }
  if (!plain.count() && !groups.count()) return;
  heart.makeCluster();
  for (uint32_t i = 0; i < plain.count(); ++i) {
    run_.geomConfigMgr->pushNode(plain[i]);
    exportSkin(plain[i], heart);
    // `exportSkin` reports its failures and returns normally, so each push meets its pop.
    run_.geomConfigMgr->popNode(plain[i]);
  }
  for (uint32_t i = 0; i < groups.count(); ++i) {
    run_.geomConfigMgr->pushNode(groups[i]);
    exportSkinLodGroup(groups[i], heart);
    run_.geomConfigMgr->popNode(groups[i]);
  }
}

// Puts the geometry on transform 0 of the cluster; if there is no such transform, nothing is added
// and nothing logged.
void SkinMgr::addToCluster(const J::Geom& geom, HeartInfo& heart) {
  J::TransformIterator transforms = heart.cluster.transforms();
  if (transforms.index(0)) transforms.add(geom);
}

void SkinMgr::exportSkin(INode* node, HeartInfo& heart) {
  Utils::Vector<int32_t> levelOneJoints;
  J::Skin skin = skinForNode(node, node->GetName(), heart, levelOneJoints);
  if (!skin.valid()) {
    EXPORTER_ERROR("Failed to create skin for node '%s'", node->GetName());
    return;
  }
  addToCluster(skin, heart);
  skin.adviseResidency(1, 1, nullptr);
}

// Gives one joint index per bone slot, with -1 for an empty slot, so that a slot number indexes
// the result directly: slots A, empty, B on transforms 3 and 5 give 3, -1, 5. On failure the list
// may be half filled and must be dropped.
bool SkinMgr::jointsOf(INode* node, const char* name, HeartInfo& heart, Utils::Vector<int32_t>& joints) {
  ISkin* skin = skinOfNode(node);
  for (int slot = 0; skin && slot < skin->GetNumBones(); ++slot) {
    INode* bone = skin->GetBone(slot);
    if (!bone) {
      joints.add(-1);
      continue;
    }
    J::Group group = J::Group::find(bone->GetName());
    // For a control point's group the joint is its first child group; without such a child the
    // skin fails below.
    if (group.valid() && heart.isControlPointGroup(group.name())) group = firstChildGroup(group);
    if (!group.valid()) {
      EXPORTER_ERROR("Can't find Group for bone '%s' for skin '%s'", bone->GetName(), name);
      return false;
    }
    const int index = heart.converter ? heart.converter->transformIndex(group) : -1;
    if (index == -1) {
      EXPORTER_ERROR("Can't export skin '%s', Group for joint  '%s' is not in heart hierarchy", name,
                     static_cast<const char*>(group.name()));
      return false;
    }
    joints.add(index);
  }
  return true;
}

// Returns the skin for a node, or an invalid one on failure. The first call with an empty
// levelOneJoints fills it; later calls only compare the number of slots with it, and each skin is
// still weighted with its own joints.
J::Skin SkinMgr::skinForNode(INode* node, const char* name, HeartInfo& heart,
                             Utils::Vector<int32_t>& levelOneJoints) {
  ISkin* skinInterface = skinOfNode(node);
  const uint32_t slots = skinInterface ? static_cast<uint32_t>(skinInterface->GetNumBones()) : 0;
  if (levelOneJoints.count() && levelOneJoints.count() != slots) {
    EXPORTER_ERROR("Skin '%s' bones don't match LOD 1 bones.", name);
    return J::Skin();
  }
  Utils::Vector<int32_t> joints;
  if (!jointsOf(node, name, heart, joints)) return J::Skin();
  if (!levelOneJoints.count()) levelOneJoints = joints;
  ::Object* evaluated = nullptr;
  MadeTriObject converted;
  Mesh* evaluatedTriangles = evaluatedMesh(node, "skin", evaluated, converted);
  if (!evaluatedTriangles) return J::Skin();
  Mesh& mesh = *evaluatedTriangles;
  const J::Skin existing = J::Skin::find(name);
  // A skin that already has this name is returned as it is, without being filled again, but only
  // after the node's joints and mesh have passed the checks above.
  if (existing.valid()) return existing;
  J::Skin skin = J::Skin::create(name, J::Database());
  if (!skin.valid()) {
    EXPORTER_ERROR("Failed to create skin %s", name);
    return J::Skin();
  }
  run_.tagCreated(skin);
  skin.setVisible(true);
  skin.setIntersectable(false);
  skin.setCollideable(false);
  run_.applyGeomConfig(node, skin);
  mesh.buildNormals();
  MeshInstance instance;
  run_.meshMgr->analyseVertexColours(node, mesh, instance);
  // The context data is null without a skin interface.
  fillSkin(node, heart.node, mesh, skinInterface ? skinInterface->GetContextInterface(node) : nullptr,
           instance.ambientColours, instance.diffuseColours, instance.vertexAlpha, skin, joints);
  return skin;
}

void SkinMgr::fillSkin(INode* node, INode* heartNode, Mesh& mesh, ISkinContextData* points, bool ambientColours,
                       bool diffuseColours, bool vertexAlpha, const J::Skin& skin,
                       const Utils::Vector<int32_t>& joints) {
  const int perVertex = weightsPerVertex(node, heartNode);
  // Matrices apply from left to right: object to world, then world to heart, both at time 0. With
  // an unrotated, unscaled heart at x = 10, a point at world x = 12 lands at x = 2.
  const Matrix3 pointTransform = node->GetObjTMAfterWSM(0) * Inverse(heartNode->GetNodeTM(0));
  Matrix3 normalTransform = pointTransform;
  // Normals are directions, so the offset between node and heart must not move them.
  normalTransform.NoTrans();
  WedgeMap wedges;
  const FaceColours colours{ambientColours, diffuseColours, vertexAlpha, false};
  // The counts are functions, so each call gives the skin's current size while faces are being
  // added.
  const FillTarget target{"skin", [&] { return skin.triangleCount(); }, [&] { return skin.wedgeCount(); },
                          [&] { return skin.vertexCount(); }};
  MeshIterators iterators{skin.triangles(), skin.wedges(), skin.vertices()};
  run_.meshMgr->fillFaces(node, mesh, colours, target, iterators, normalTransform, pointTransform,
                          [&](int face, const unsigned int* made, bool twoSided) {
                            for (int k = 0; k < 3; ++k) {
                              const uint32_t vertex = mesh.faces[static_cast<size_t>(face)].v[k];
                              addCorner(wedges, made[k], vertex);
                              // A two-sided face has six made corners; 3 + k is the back one for
                              // the same host vertex as k, so both sides get the same weights and
                              // move together.
                              if (twoSided) addCorner(wedges, made[3 + k], vertex);
                            }
                          });
  const J::Text name = skin.name();
  J::Skin weighted = skin;
  JointHistogram histogram;
  uint32_t wedgeCount = 0;
  // Weights wait until all faces are in, because only then does each wedge have its full list of
  // host vertices.
  Utils::AVLTreeIter<uint32_t, Utils::Vector<uint32_t>, Utils::OrderByLess<uint32_t>> wedge(wedges);
  for (bool at = wedge.first(); at; at = wedge.next(), ++wedgeCount) {
    // The array has a fixed size, so perVertex must not exceed kMostWeightsPerVertex.
    WeightSlot slots[kMostWeightsPerVertex];
    const int kept = selectVertexWeights(points, wedge.value(), perVertex, joints, slots, histogram);
    for (int s = 0; s < kept; ++s) {
      // The chosen slot number is turned into the cluster's joint index; this relies on `jointsOf`
      // keeping empty slots in the list.
      const int32_t joint = joints[static_cast<uint32_t>(slots[s].bone)];
      if (weighted.setWeight(wedge.key(), static_cast<unsigned int>(joint), slots[s].weight) != 0) {
        // A refused weight is logged and the others are still set.
        EXPORTER_ERROR("Skin '%s': weight of joint %d on wedge %u refused", static_cast<const char*>(name), joint,
                       wedge.key());
      }
    }
  }
  EXPORTER_INFO("Joint Histogram...");
  EXPORTER_INFO("Maximum weights per vertex = %d", perVertex);
  EXPORTER_INFO("# Max vertices = %d", points ? points->GetNumPoints() : 0);
  EXPORTER_INFO("# wedges = %d", static_cast<int>(wedgeCount));
  EXPORTER_INFO("# joints = %u", joints.count());
  // The upper bound is included because a wedge can have from 0 to perVertex weights: a limit of 4
  // prints five lines.
  for (int k = 0; k <= perVertex; ++k) EXPORTER_INFO("%u\twedges have -> \t %u weights", histogram.bins[k], k);
}
