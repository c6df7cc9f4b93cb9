// Every glTF 2.0, COLLADA, FBX and OBJ model of Debian's assimp-testmodels that assimp reads is read, with the
// counts that assimp's own scene gives.
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "hostscene/read.h"

namespace {

// Each name is a test parameter and a folder under HOSTSCENE_MODELS. The glTF check in
// expectReadAsAssimpReadsIt looks for "/glTF2/" in the path, so that name must change in both
// places.
const char* const kFolders[] = {"glTF2", "Collada", "FBX", "OBJ"};

bool isSceneFile(const std::string& name) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
  return extension == "gltf" || extension == "glb" || extension == "dae" || extension == "fbx" || extension == "obj";
}

// Walks the folder depth first. A name that is no scene file is simply tried as a folder: opendir
// fails on a plain file, and the call returns without adding anything. A missing folder is just as
// silent, so the caller has to check how many files came back.
void collect(const std::string& folder, std::vector<std::string>& files) {
  DIR* listing = opendir(folder.c_str());
  if (!listing) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(listing)) names.push_back(entry->d_name);
  closedir(listing);
  // readdir gives names in no set order; sorting keeps the sweep's order the same from run to run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    if (isSceneFile(name)) {
      files.push_back(path);
    } else {
      collect(path, files);
    }
  }
}


// Assimp may split one FBX node into a chain of helpers, and animation channels can name those.
// Cutting at the mark turns "Arm_$AssimpFbx$_Rotation" back into "Arm"; a name without the mark is
// returned whole.
std::string helperBase(const std::string& name) {
  size_t mark = name.find("_$AssimpFbx$_");
  return mark == std::string::npos ? name : name.substr(0, mark);
}

struct Counts {
  size_t nodes = 0, faces = 0, materials = 0, cameras = 0, lights = 0, bones = 0, channels = 0;
};

// EXPECT rather than ASSERT, so one run shows all the counts in which a model differs.
void expectSame(const Counts& seen, const Counts& expected) {
  EXPECT_EQ(seen.nodes, expected.nodes) << "nodes";
  EXPECT_EQ(seen.faces, expected.faces) << "faces";
  EXPECT_EQ(seen.materials, expected.materials) << "materials";
  EXPECT_EQ(seen.cameras, expected.cameras) << "cameras";
  EXPECT_EQ(seen.lights, expected.lights) << "lights";
  EXPECT_EQ(seen.bones, expected.bones) << "bones";
  EXPECT_EQ(seen.channels, expected.channels) << "channels";
}

// assimp's counts, as the model defines them: its synthetic root and FBX pivot helpers are no nodes, a node's
// meshes are one mesh shared by the nodes that list the same ones, bones and channels are counted by the nodes
// they name.
Counts assimpCounts(const aiScene& scene, bool gltf) {
  Counts counts;
  std::set<std::string> names;
  std::set<std::vector<unsigned int>> meshLists;
  std::function<void(const aiNode&)> walk = [&](const aiNode& node) {
    if (node.mName.length == 0 || std::string(node.mName.C_Str()).find("_$AssimpFbx$_") == std::string::npos) {
      ++counts.nodes;
    }
    names.insert(node.mName.C_Str());
    // A set of whole lists: two nodes that both list meshes {3, 4} leave one entry, and so count
    // as one shared mesh. The order within a list matters.
    if (node.mNumMeshes) meshLists.emplace(node.mMeshes, node.mMeshes + node.mNumMeshes);
    for (unsigned int i = 0; i < node.mNumChildren; ++i) walk(*node.mChildren[i]);
  };
  walk(*scene.mRootNode);
  const aiNode& root = *scene.mRootNode;
  // Outside glTF a root without meshes is taken as assimp's own. In glTF such a root may be a node
  // of the file, so it is left out only when it is named "ROOT".
  bool synthetic = root.mNumMeshes == 0 && (!gltf || std::string(root.mName.C_Str()) == "ROOT");
  if (synthetic) --counts.nodes;
  for (const std::vector<unsigned int>& list : meshLists) {
    // Names are gathered per list, so a bone used by two pieces of one mesh counts once, while a
    // bone used by two separate meshes counts once for each, as modelCounts does by adding up the
    // skins.
    std::set<std::string> bones;
    for (unsigned int mesh : list) {
      counts.faces += scene.mMeshes[mesh]->mNumFaces;
      for (unsigned int b = 0; b < scene.mMeshes[mesh]->mNumBones; ++b) {
        std::string bone = scene.mMeshes[mesh]->mBones[b]->mName.C_Str();
        if (names.count(bone)) bones.insert(bone);
      }
    }
    counts.bones += bones.size();
  }
  counts.materials = scene.mNumMaterials;
  counts.cameras = scene.mNumCameras;
  for (unsigned int i = 0; i < scene.mNumLights; ++i) {
    aiLightSourceType type = scene.mLights[i]->mType;
    counts.lights += type == aiLightSource_POINT || type == aiLightSource_SPOT || type == aiLightSource_DIRECTIONAL ||
                     type == aiLightSource_AMBIENT;
  }
  // Only the first animation is counted. Channels for the translation and rotation helpers of one
  // node fold into a single name, and a channel whose target is no node of the scene is dropped.
  if (scene.mNumAnimations) {
    std::set<std::string> animated;
    for (unsigned int i = 0; i < scene.mAnimations[0]->mNumChannels; ++i) {
      std::string target = helperBase(scene.mAnimations[0]->mChannels[i]->mNodeName.C_Str());
      if (names.count(target)) animated.insert(target);
    }
    counts.channels = animated.size();
  }
  return counts;
}

Counts modelCounts(const HostScene::Scene& scene) {
  Counts counts;
  counts.nodes = scene.nodes.size();
  for (const HostScene::Mesh& mesh : scene.meshes) counts.faces += mesh.faces.size();
  counts.materials = scene.materials.size();
  counts.cameras = scene.cameras.size();
  counts.lights = scene.lights.size();
  for (const HostScene::Skin& skin : scene.skins) counts.bones += skin.bones.size();
  // Names rather than nodes are counted, because assimp's channels know their target by name only:
  // two animated nodes of the same name count once on both sides.
  std::set<std::string> animated;
  for (const HostScene::Node& node : scene.nodes) {
    if (!node.positionKeys.keys.empty() || !node.rotationKeys.keys.empty() || !node.scaleKeys.keys.empty()) {
      animated.insert(node.name);
    }
  }
  counts.channels = animated.size();
  return counts;
}

// Every index of the model lands inside what it indexes.
void expectIndicesInRange(const HostScene::Scene& scene) {
  for (const HostScene::Node& node : scene.nodes) {
    // The size is cast to int so that a negative index, meaning none, passes. Compared as
    // unsigned, -1 would become a huge number and fail.
    EXPECT_LT(node.mesh, static_cast<int>(scene.meshes.size()));
    EXPECT_LT(node.camera, static_cast<int>(scene.cameras.size()));
    EXPECT_LT(node.light, static_cast<int>(scene.lights.size()));
    // Addresses are compared, so the child's parent must be this very node and not one that looks
    // like it. An index out of range makes at() throw, which fails the test.
    for (int child : node.children) ASSERT_EQ(&scene.nodes.at(scene.nodes.at(child).parent), &node);
  }
  for (const HostScene::Mesh& mesh : scene.meshes) {
    for (const HostScene::Face& face : mesh.faces) {
      ASSERT_LT(face.material, static_cast<int>(scene.materials.size()));
      for (uint32_t corner : face.corners) ASSERT_LT(corner, mesh.positions.size());
    }
    if (mesh.skin >= 0) {
      ASSERT_EQ(scene.skins.at(mesh.skin).weights.size(), mesh.positions.size());
    }
  }
  for (const HostScene::Skin& skin : scene.skins) {
    // Here the cast works the other way: -1 turns into a huge number and fails, so each bone of a
    // skin read from a file must name a node.
    for (int bone : skin.bones) ASSERT_LT(static_cast<size_t>(bone), scene.nodes.size());
    for (const auto& weights : skin.weights) {
      for (const HostScene::Weight& weight : weights) ASSERT_LT(static_cast<size_t>(weight.bone), skin.bones.size());
    }
  }
}

void expectWeightsAddUpToOne(const HostScene::Scene& scene) {
  for (const HostScene::Skin& skin : scene.skins) {
    for (size_t vertex = 0; vertex < skin.weights.size(); ++vertex) {
      // A vertex that no bone moves has an empty list and nothing to add up.
      if (skin.weights[vertex].empty()) continue;
      double sum = 0.0;
      for (const HostScene::Weight& weight : skin.weights[vertex]) sum += weight.weight;
      ASSERT_NEAR(sum, 1.0, 1e-3) << "vertex " << vertex;
    }
  }
}

void expectReadAsAssimpReadsIt(const std::string& path) {
  SCOPED_TRACE(path);
  Assimp::Importer importer;
  // Properties must be set before ReadFile. Keeping the pivots makes the helper nodes appear in
  // assimp's scene, and assimpCounts then leaves them out of its count.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, true);
  // Otherwise assimp makes up a mesh to show the skeleton of a file without meshes, and its faces
  // would spoil the comparison.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
  const aiScene* source = importer.ReadFile(path, aiProcess_ValidateDataStructure);
  HostScene::Reading reading = HostScene::read(path);
  // What assimp refuses the reader must refuse too, with an error that starts with the path; rfind
  // from position 0 matches at the very start only.
  if (!source) {
    EXPECT_FALSE(reading.scene);
    EXPECT_EQ(reading.error.rfind(path + ": ", 0), 0u) << reading.error;
    return;
  }
  ASSERT_TRUE(reading.scene) << reading.error;
  bool gltf = path.find("/glTF2/") != std::string::npos;
  expectSame(modelCounts(*reading.scene), assimpCounts(*source, gltf));
  expectIndicesInRange(*reading.scene);
  expectWeightsAddUpToOne(*reading.scene);
  for (const HostScene::Node& node : reading.scene->nodes) {
    EXPECT_EQ(node.name.find("$AssimpFbx$"), std::string::npos) << node.name;
  }
}

// One test per folder of the package: a process each, not one per model, keeps the sweep quick.
class Models : public ::testing::TestWithParam<const char*> {};

TEST_P(Models, ReadAsAssimpReadsThem) {
  std::vector<std::string> files;
  collect(std::string(HOSTSCENE_MODELS) + "/" + GetParam(), files);
  // Without this an absent package would give an empty list and a test that passes having read
  // nothing.
  EXPECT_GT(files.size(), 10u) << "the package's models are installed (scripts/setup)";
  for (const std::string& path : files) expectReadAsAssimpReadsIt(path);
}

INSTANTIATE_TEST_SUITE_P(Package, Models, ::testing::ValuesIn(kFolders));

}  // namespace
