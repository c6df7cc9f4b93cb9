// Checks made before assimp sees a file, for what assimp 5.2.5 does not survive: nesting deeper than it can
// recurse (syntax, or nodes within nodes) and the syntax errors of ASCII FBX, whose half-built elements its
// parser loses.
#pragma once

#include <string>

namespace HostScene {

enum class FileFormat;

// Deeper nesting is refused, of the file's syntax and of its nodes.
constexpr int kDeepestNesting = 1000;

// The reason the file is refused, or empty. `json` is a glTF file's JSON text (a .glb's JSON chunk).
std::string preflightGltf(const std::string& json);
std::string preflightCollada(const std::string& bytes);
std::string preflightFbx(const std::string& bytes);

}  // namespace HostScene
