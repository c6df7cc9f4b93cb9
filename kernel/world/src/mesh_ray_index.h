// The in-memory index through which a mesh answers ray queries: a wide box tree over the triangles that
// its stored tree holds, whose leaves are blocks of four triangles laid out for the triangle ray test run on
// the four at once, in the very arithmetic of JtTriangle::intersect, so that it accepts the same triangles at
// the same distances.
#pragma once

#include <cstdint>
#include <vector>

#include "box_tree.h"
#include "jkworld/mesh.h"
#include "jmaths/ray.h"
#include "jmaths/vec.h"

namespace JFastMaths {
class MathsManager;
}

class MeshRayIndex {
 public:
  // One triangle as the test reads it: its corners, its projection axes (firstAxis | secondAxis << 2) and its
  // slot.
  struct Triangle {
    Maths::Vec3<float> corners[3];
    unsigned int axes;
    uint16_t slot;
    // The corners' wedges and vertices, which the filling of a hit reads.
    uint16_t wedges[3];
    uint16_t vertices[3];
  };
  // The tables a hit is filled from: each triangle accepted on the way has its records fetched at once, so
  // that they are at hand when the nearest is filled.
  struct Tables {
    const JtTriangle* triangles;
    const JtVertexAllocator& allocator;
  };
  // The accepted triangle nearest along the ray (or the first met, when not nearest).
  struct Answer {
    float t;
    Maths::Vec3<float> normal;
    unsigned int slot;
  };

  // The unit normals are scaled by the engine's inverse square root, as the triangle test scales them.
  MeshRayIndex(const std::vector<Triangle>& triangles, JFastMaths::MathsManager* engine);

  // The engine whose inverse square root the index holds: queries under another engine do not use it.
  JFastMaths::MathsManager* engine() const { return engine_; }
  // Triangles are accepted from tmin - 0.0001 up to cap, as JtTriangle::intersect accepts them with the
  // record's distance capped by tmax; reach is how far along the ray queries go, which sets the margin.
  bool intersect(const Maths::Rayf& ray, bool nearest, float tmin, float cap, float reach, const Tables& tables,
                 Answer& answer) const;

 private:
  // Four triangles, lane by lane, in three cache lines, and a fourth with the lanes' wedges and vertices,
  // which the filling of a hit reads: the walk fetches all four at once. An unused lane has a zero normal and
  // is never accepted. The code of a lane holds its slot in bits 16-31, a bit for each axis that is its
  // first projection axis (bits 0-2) and its second (bits 4-6), and bit 8 for a triangle that turns
  // clockwise on them. A block fills two aligned pairs of lines.
  struct alignas(128) Block {
    float corner[3][4];
    float normal[3][4];
    float scale[4];
    // The second and third corners on the two projection axes.
    float projected[2][2][4];
    uint32_t code[4];
    uint16_t wedges[4][3];
    uint16_t vertices[4][3];
  };

  // A node or a block: the index lays each node out followed by the blocks of its leaves, then the subtrees
  // of its other children, so that a node and the triangles it leads to are near each other.
  union Slot {
    Slot() : node() {}
    BoxTree::Node node;
    Block block;
  };

  uint32_t layOut(const BoxTree& tree, uint32_t node, const std::vector<Triangle>& triangles,
                  JFastMaths::MathsManager* engine);
  static void fill(Block& block, unsigned int lane, const Triangle& triangle, JFastMaths::MathsManager* engine);
  void prefetch(uint32_t child) const;
  // The ray and the distances accepted, spread over the lanes once a query.
  struct BlockRay {
    __m128 origin[3];
    __m128 direction[3];
    __m128 low;
    __m128 cap;
  };
  static unsigned int blockHits(const Block& block, const BlockRay& ray, float* t);

  std::vector<Slot> slots_;
  uint32_t root_;
  JFastMaths::MathsManager* engine_;
};
