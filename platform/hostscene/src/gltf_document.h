// What a glTF file says that assimp drops or changes, read from the file's JSON (a .glb's JSON chunk): the
// default scene's extras, its count of top-level nodes, the lights' own colours, intensities and cones, the
// cameras' vertical angles and the count of the file's materials.
#pragma once

#include <string>
#include <vector>

#include "hostscene/scene.h"

namespace HostScene {

struct GltfLight {
  Color colour;
  float intensity = 1.0f;
  float innerCone = 0.0f;  // full angles
  float outerCone = 0.0f;
};

struct GltfDocument {
  bool read = false;
  int sceneNodeCount = -1;  // -1: the file names no scene
  std::vector<Property> sceneExtras;
  std::vector<GltfLight> lights;
  std::vector<float> cameraVerticalAngles;  // per camera; 0 for an orthographic one
  unsigned int materialCount = 0;           // the file's own; assimp adds its default after them
};

// The JSON text of a file's bytes: the whole of a .gltf, the JSON chunk of a .glb (empty when it has none).
std::string gltfJson(const std::string& bytes, bool binary);

// Warnings go to `warnings`; a document that cannot be read gives `read` false.
GltfDocument readGltfDocument(const std::string& json, std::vector<std::string>& warnings);

}  // namespace HostScene
