// Skins: triangle meshes whose wedges follow up to four joints each (the transforms of the cluster the skin is
// attached to), with a weight per joint. They are built through the mesh iterators and read back with each
// wedge's joints and weights.
#pragma once

#include "jserver/export.h"
#include "jserver/geom.h"
#include "jserver/kind_family.h"

namespace J {

// jserver/mesh.h: the iterators that build and read a skin.
class VertexIterator;
class WedgeIterator;
class TriangleIterator;

class JSERVER_API Skin : public Geom {
  J_KIND_MEMBERS(Skin, Geom)

  static constexpr unsigned int kJointsPerWedge = 4;
  // The largest joint a weight may name.
  static constexpr unsigned int kMostJoint = 255;

  // A new empty skin of four joints a wedge; invalid when it cannot be made.
  static Skin create(const char* name, const Database& database = Database());

  VertexIterator vertices() const;
  WedgeIterator wedges() const;
  TriangleIterator triangles() const;
  // The entries the skin holds; 0 for an invalid handle.
  unsigned int triangleCount() const;
  unsigned int vertexCount() const;
  unsigned int wedgeCount() const;

  // Sets the joint's weight on the wedge, in the joint's entry or the wedge's first free one (0 removes the
  // joint): 0, or a failure for a wedge the skin does not hold, a joint above kMostJoint or a wedge whose four
  // entries name other joints.
  unsigned int setWeight(unsigned int wedge, unsigned int joint, float weight);
  // Entry 0 to 3 of the wedge: its joint and weight; weight 0 for an empty entry.
  unsigned int joint(unsigned int wedge, unsigned int entry) const;
  float weight(unsigned int wedge, unsigned int entry) const;
};

}  // namespace J
