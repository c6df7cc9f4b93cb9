// The package's skinned glTF model, and the same rearranged as a rig: its mesh node and its root joint side by
// side under a new node "HEART_Rig", with a camera and a lamp looking at the mesh (x 0 to 1, y 0 to 2) from 4
// along +Z.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "program_run.h"

namespace ExportTesting {

inline const char kSkinnedModel[] = "/usr/share/assimp/models/glTF2/simple_skin/simple_skin.gltf";

inline std::string packageRig() {
  nlohmann::json model = nlohmann::json::parse(MaxHostTesting::readFile(kSkinnedModel));
  nlohmann::json& nodes = model["nodes"];
  nodes[0].erase("children");
  nodes.push_back({{"name", "HEART_Rig"}, {"children", {0, 1}}});
  nodes.push_back({{"name", "camera"}, {"camera", 0}, {"translation", {0.5, 1, 4}}});
  nodes.push_back(
      {{"name", "Lamp"}, {"translation", {0.5, 1, 2}}, {"extensions", {{"KHR_lights_punctual", {{"light", 0}}}}}});
  model["scenes"][0]["nodes"] = {3, 4, 5};
  model["cameras"] = {
      {{"type", "perspective"}, {"perspective", {{"yfov", 0.8}, {"znear", 0.1}, {"zfar", 100}, {"aspectRatio", 1}}}}};
  model["extensionsUsed"] = {"KHR_lights_punctual"};
  model["extensions"] = {{"KHR_lights_punctual", {{"lights", {{{"type", "point"}, {"intensity", 3}, {"range", 20}}}}}}};
  return model.dump();
}

}  // namespace ExportTesting
