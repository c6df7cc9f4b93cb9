// The one reader of scene files: glTF 2.0 (.gltf, .glb), COLLADA (.dae), FBX (.fbx) and OBJ (.obj), turned
// into the host-neutral model (Y up, right-handed, metres).
#pragma once

#include <memory>
#include <string>

#include "hostscene/export.h"
#include "hostscene/scene.h"

namespace HostScene {

// A scene, or no scene and one error naming the path and the reason.
struct Reading {
  std::unique_ptr<Scene> scene;
  std::string error;
};

HOSTSCENE_API Reading read(const std::string& path);

// The read of the host programs: the file is read first by the program hostscene_read beside the running
// program, so that a reader that dies on it (assimp's loaders abort or fault on some malformed files) fails the
// reading with one error naming the file and the signal and leaves the host running; then it is read here.
// Without that program beside it, the file is only read here.
HOSTSCENE_API Reading readGuarded(const std::string& path);

}  // namespace HostScene
