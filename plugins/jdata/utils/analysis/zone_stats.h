// What the zone analyser finds in one zone: how often each object is met, the sizes of the distinct objects,
// the triangles by visibility class (every reference, and once per geometry), the meshes that could be
// instanced or are suspicious, the level-of-detail surplus, the particles, the cluster transforms and the
// texture memory. Counters are 64 bits wide, so a large zone's totals do not wrap.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "jserver/mesh.h"
#include "jserver/object.h"

namespace JEditor {

// An object with the count it is ordered by: the larger count first, equal counts in descending handle order.
struct CountedObject {
  uint64_t count;
  J::Object object;
  bool operator<(const CountedObject& other) const {
    if (count != other.count) return count > other.count;
    return other.object < object;
  }
};

// The meshes met in the zone, by what must match before their data is compared: the vertex, triangle and
// wedge counts and the six flags. Each key lists its meshes in handle order.
struct MeshShape {
  unsigned int vertices;
  unsigned int triangles;
  unsigned int wedges;
  unsigned int flags;
  bool operator<(const MeshShape& other) const;
};

// A mesh's data as the instance check compares it, read when it is first compared.
struct MeshImage {
  struct Wedge {
    unsigned int vertex;
    Maths::Color4b color;
    Maths::Vec3<float> normal;
    Maths::Vec2<float> texco;
  };
  struct Triangle {
    unsigned int wedges[3];
    J::Shader shader;
  };
  std::vector<Maths::Vec3<float>> vertices;
  std::vector<Wedge> wedges;
  std::vector<Triangle> triangles;
  bool read = false;
};

struct ZoneStats {
  // Per class type, the objects met and how often.
  std::map<unsigned int, std::map<J::Object, unsigned int>> references;
  uint64_t totalMemory = 0;
  uint64_t totalDisk = 0;
  uint64_t totalPolys = 0;
  uint64_t visiblePolys = 0;
  uint64_t invisiblePolys = 0;
  uint64_t suspiciousPolys = 0;
  uint64_t uniquePolys = 0;
  uint64_t uniqueVisiblePolys = 0;
  uint64_t uniqueInvisiblePolys = 0;
  uint64_t uniqueSuspiciousPolys = 0;
  uint64_t instanceableMeshes = 0;
  uint64_t instanceableMemory = 0;
  uint64_t instanceableDisk = 0;
  uint64_t instanceablePolys = 0;
  uint64_t suspiciousMeshes = 0;
  uint64_t suspiciousMemory = 0;
  uint64_t suspiciousDisk = 0;
  // The distinct meshes and skins, most triangles first.
  std::set<CountedObject> meshesAndSkins;
  // Triangles of each level-of-detail holder's first level less those of its last, summed modulo 2^64: a last
  // level larger than the first lowers the sum.
  uint64_t additionalHighLodPolys = 0;
  uint64_t particles = 0;
  // The distinct effect sources, most particles first.
  std::set<CountedObject> fxSources;
  uint64_t totalClusterTransforms = 0;
  uint64_t uniqueClusterTransforms = 0;
  // How many clusters the walk is inside.
  unsigned int clusterDepth = 0;
  uint64_t minTextureMemory = 0;
  uint64_t maxTextureMemory = 0;

  // The instance check's index of the meshes met, with their data once read.
  std::map<MeshShape, std::map<J::Object, MeshImage>> meshesByShape;
  // The clusters the walk is inside, so that one holding itself is not entered again.
  std::set<J::Object> clusterPath;
};

}  // namespace JEditor
