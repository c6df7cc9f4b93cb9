// An intersection mesh: triangles made only for ray and sphere tests, each three corner positions and a
// shader, and the iterator that reads and builds them. A triangle's index is its place in the mesh's list;
// `add` stores at once and gives the new triangle's index, or `kRefused`.
#pragma once

#include <cstdint>

#include "jmaths/vec.h"
#include "jserver/database.h"
#include "jserver/export.h"
#include "jserver/geom.h"
#include "jserver/shader.h"

namespace J {

class IntersectionMesh;

class JSERVER_API FullTriangleIterator {
 public:
  static constexpr unsigned int kRefused = 0xFFFFFFFFu;

  FullTriangleIterator() = default;
  explicit FullTriangleIterator(const IntersectionMesh& mesh);

  bool valid() const { return position_ < count_; }
  void next() { ++position_; }
  void reset() { position_ = 0; }
  // The current triangle's index; kRefused past the end.
  unsigned int index() const { return valid() ? position_ : kRefused; }
  Shader shader() const;
  // The corners 0, 1 and 2 of the current triangle; false (and the corners untouched) past the end.
  bool getCoordinates(Maths::Vec3<float>& c0, Maths::Vec3<float>& c1, Maths::Vec3<float>& c2) const;
  // The new triangle's index; kRefused on an invalid mesh, for a 65537th shader or a full mesh (16384
  // triangles, the most its stored tree can index).
  unsigned int add(const Maths::Vec3<float>& c0, const Maths::Vec3<float>& c1, const Maths::Vec3<float>& c2,
                   const Shader& shader);

 private:
  ObjectBase mesh_;
  unsigned int count_ = 0;
  unsigned int position_ = 0;
};

class JSERVER_API IntersectionMesh : public Geom {
  J_KIND_MEMBERS(IntersectionMesh, Geom)
  // A new empty intersection mesh; invalid when it cannot be made.
  static IntersectionMesh create(const char* name, const Database& database = Database());

  unsigned int triangleCount() const;
  FullTriangleIterator triangles() const { return FullTriangleIterator(*this); }
};

}  // namespace J
