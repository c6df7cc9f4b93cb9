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

// The read of the host programs: the file is read first in a child process, so that a reader that dies on it
// (assimp's loaders abort or fault on some malformed files) fails the reading with one error naming the file
// and the signal, and leaves the calling program running; then it is read here.
HOSTSCENE_API Reading readGuarded(const std::string& path);

}  // namespace HostScene
