// The turning of an imported assimp scene into the model, shared by the steps that fill each part of it.
#pragma once

#include <assimp/scene.h>

#include <map>
#include <string>
#include <vector>

#include "frame_change.h"
#include "gltf_document.h"
#include "hostscene/scene.h"

namespace HostScene {

enum class FileFormat { Gltf, Collada, Fbx, Obj };

// The assimp nodes one model node was made of: an FBX node's helper chain above it (top first) and the helpers
// of its geometric inverse below it (whose children are the node's) fold into it.
struct NodeSource {
  std::vector<const aiNode*> above;
  const aiNode* node = nullptr;
  std::vector<const aiNode*> below;
};

struct Conversion {
  Conversion(const aiScene& source_, FileFormat format_, const GltfDocument& gltf_, Scene& scene_)
      : source(source_), format(format_), gltf(gltf_), scene(scene_) {}

  const aiScene& source;
  FileFormat format;
  const GltfDocument& gltf;
  Scene& scene;
  FrameChange frame;
  std::vector<NodeSource> sources;                    // per model node
  std::vector<aiMatrix4x4> fileOffsets;               // per model node: its object offset in the file's frame
  std::map<std::string, const aiNodeAnim*> channels;  // of the first animation, by node name
  double ticksPerSecond = 1.0;
};

// The helper part of an FBX pivot node's name, "_$AssimpFbx$_", and the node name before it.
bool isFbxHelper(const std::string& name, std::string* base = nullptr, std::string* part = nullptr);
// Whether a helper places the node's geometry only (FBX's geometric translation, rotation or scaling).
bool isGeometricPart(const std::string& name);

void convertNodes(Conversion& conversion);
void convertAnimation(Conversion& conversion);
void convertMaterials(Conversion& conversion);
void convertMeshes(Conversion& conversion);
void convertCameras(Conversion& conversion);
void convertLights(Conversion& conversion);

}  // namespace HostScene
