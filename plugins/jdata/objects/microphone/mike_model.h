// The model that marks a microphone in the 3-D screens, built into a mesh in one shader: a crossed foot on the
// ground plane, a stand rising from its middle and the microphone's head box on top, all sized by the marker
// size s (the rods' radius).
#pragma once

#include "jserver/mesh.h"
#include "jserver/shader.h"

namespace JEditor {

struct MikeModel {
  // Two foot rods across a square of half-width 10·s, a stand 30·s high and a head 5·s wide and 10·s high.
  static void build(J::Mesh& mesh, float s, const J::Shader& shader);
};

}  // namespace JEditor
