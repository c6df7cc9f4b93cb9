// The shaders a mesh's triangles name, as the mesh rows list them: each stored shader once, in the order of
// its first use; unnamed temporary shaders never.
#pragma once

#include "jserver/concept.h"
#include "jserver/shader.h"
#include "jutils/vector.h"

namespace JEditor {

// Walks the triangles from the iterator's place (a triangle iterator of a mesh or of an intersection mesh).
template <class Triangles>
Utils::Vector<J::Concept> storedShadersInFirstUse(Triangles triangles) {
  Utils::Vector<J::Shader> seen;
  Utils::Vector<J::Concept> concepts;
  for (; triangles.valid(); triangles.next()) {
    const J::Shader shader = triangles.shader();
    if (!shader.valid() || !shader.isPersistent()) continue;
    bool listed = false;
    for (unsigned int index = 0; index < seen.count() && !listed; ++index) listed = seen[index] == shader;
    if (listed) continue;
    seen.add(shader);
    concepts.add(J::Concept(shader));
  }
  return concepts;
}

}  // namespace JEditor
