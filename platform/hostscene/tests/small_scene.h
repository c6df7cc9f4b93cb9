// One small scene that the tests write as glTF, .glb, COLLADA (Z up, centimetres), OBJ and ASCII FBX (Z up,
// centimetres, with a rotation pivot and a geometric offset), so that what the reader makes of each can be
// compared. Two nodes, a plate and a roof below it, each with one triangle of its own material.
#pragma once

#include <string>

#include "hostscene/scene.h"
#include "jkit_testing/temporary_folder.h"

namespace HostSceneTesting {

using JkitTesting::TemporaryFolder;

std::string base64(const std::string& bytes);

// The property text of the plate, with a CR LF between its lines.
extern const char kPlateProperties[];

// Each writes the scene into the folder and gives the path of the scene file.
std::string writeGltf(const TemporaryFolder& folder);
std::string writeGlb(const TemporaryFolder& folder);
std::string writeCollada(const TemporaryFolder& folder);
std::string writeObj(const TemporaryFolder& folder);
std::string writeFbx(const TemporaryFolder& folder);
// The FBX file with the roof moving 1 metre along X from second 0 to second 1, at 24 frames a second.
std::string writeAnimatedFbx(const TemporaryFolder& folder);

}  // namespace HostSceneTesting
