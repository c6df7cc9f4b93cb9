// The model that marks a camera in the 3-D screens, built into a mesh in one shader: a box body behind the
// camera's origin, a lens frustum widening along +z in front of it, and two square plates on rods above the
// body, all sized by the marker's half-width s.
#pragma once

#include "jserver/mesh.h"
#include "jserver/shader.h"

namespace JEditor {

struct CameraModel {
  static void build(J::Mesh& mesh, float s, const J::Shader& shader);
  // Four quads from a square of half-width h at offset·direction on the axis to one of 2h, direction·h
  // further on, each facing out.
  static void addFrustum(J::Mesh& mesh, unsigned int axis, float direction, float offset, float halfWidth,
                         const J::Shader& shader);
};

}  // namespace JEditor
