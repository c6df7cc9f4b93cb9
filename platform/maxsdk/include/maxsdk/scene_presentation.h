// The host's scene made from the host-neutral model of a scene file, as 3ds Max would present it: "Scene
// Root" over the top-level nodes; Z up and metres; 160 ticks a frame at the file's frame rate, the nodes' keys
// in their controllers; empty nodes as Dummy helpers, and nodes with a connector description as connector
// helpers; a skinned mesh's nodes as derived objects with a Skin modifier over the mesh, the skin's bones that
// hold nothing else as Bone objects; the property text as each node's user-property buffer; the file properties in the user-defined set;
// the scene's folder and texture folders, then the caller's, as map directories.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hostscene/scene.h"
#include "maxsdk/export.h"
#include "maxsdk/scene.h"

namespace MaxHost {

struct PresentationOptions {
  // Text properties set over the file's own, in order.
  std::vector<std::pair<std::string, std::string>> properties;
  // When not empty, the top-level nodes are linked under a new Dummy of this name.
  std::string zone;
  std::vector<std::string> mapDirectories;
};

// Every node's keys drive its transform controller, with times in ticks at the scene's frame rate. Null, with
// the error naming the node or material, when a key time does not fit the host's 32-bit ticks.
MAXSDK_API std::unique_ptr<Scene> presentScene(const HostScene::Scene& model, const PresentationOptions& options,
                                               std::string* error = nullptr);

}  // namespace MaxHost
