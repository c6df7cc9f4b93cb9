// What meshes and skins share inside the run time: the kernel mesh behind either handle, the test of a wedge
// it holds, and the counts of its entries.
#pragma once

#include "jkworld/mesh.h"
#include "jserver/object.h"

namespace J {

// The mesh behind a Mesh or Skin handle, pinned; invalid for any other.
JtProtector<JtMesh> meshOf(const ObjectBase& mesh);
bool liveWedge(const JtMesh& mesh, unsigned int wedge);

enum class Held { kTriangles, kVertices, kWedges };
// 0 for a handle that is neither a mesh nor a skin.
unsigned int heldCount(const ObjectBase& mesh, Held entries);

}  // namespace J
