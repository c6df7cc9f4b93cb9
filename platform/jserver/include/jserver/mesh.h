// A triangle mesh and the iterators that read and build it: its vertices (positions), its wedges (a corner's
// vertex, colour, normal and texture coordinates) and its triangles (three wedges and a shader). Indices are
// the engine's: adding a position or a wedge equal to one that is there (within 0.001) gives the index of the
// one that is there, so corners are shared. Every `add` stores at once and gives the new entry's index, or
// `kRefused`.
#pragma once

#include <cstdint>
#include <vector>

#include "jmaths/box.h"
#include "jmaths/color.h"
#include "jmaths/vec.h"
#include "jserver/database.h"
#include "jserver/export.h"
#include "jserver/kinds.h"
#include "jserver/shader.h"

namespace J {

class Mesh;
class Skin;

// What the three iterators share: the mesh, the position among its entries and the entries' indices.
class JSERVER_API MeshIterator {
 public:
  static constexpr unsigned int kRefused = 0xFFFFFFFFu;

  bool valid() const { return position_ < indices_.size(); }
  void next() { ++position_; }
  void reset() { position_ = 0; }
  // The engine's index of the current entry; kRefused past the end.
  unsigned int index() const { return valid() ? indices_[position_] : kRefused; }
  // How many entries the iterator lists: those of the mesh when it was made and those its adds brought.
  unsigned int count() const { return static_cast<unsigned int>(indices_.size()); }

 protected:
  MeshIterator() = default;
  // Over a mesh or a skin.
  explicit MeshIterator(const ObjectBase& mesh);
  // Appends the index unless it is listed already (an equal entry was shared).
  void list(unsigned int index);

  ObjectBase mesh_;
  // The entries' indices, taken when the iterator is made and grown by add.
  std::vector<unsigned int> indices_;
  std::vector<uint8_t> listed_;
  unsigned int position_ = 0;
};

class JSERVER_API VertexIterator : public MeshIterator {
 public:
  VertexIterator() = default;
  explicit VertexIterator(const Mesh& mesh);
  explicit VertexIterator(const Skin& skin);

  Maths::Vec3<float> vertex() const;
  // The index of the position, shared with an equal one; kRefused when the mesh holds 65536 vertices.
  unsigned int add(const Maths::Vec3<float>& position);

 private:
  // Lists the entries the mesh or skin holds.
  void listHeld();
};

class JSERVER_API WedgeIterator : public MeshIterator {
 public:
  WedgeIterator() = default;
  explicit WedgeIterator(const Mesh& mesh);
  explicit WedgeIterator(const Skin& skin);

  unsigned int vertex() const;
  Maths::Color4b color() const;
  Maths::Vec3<float> normal() const;
  Maths::Vec2<float> texco() const;
  // The index of the wedge, shared with an equal one (the colour is not compared); kRefused for a vertex that
  // the mesh does not hold, or when the mesh holds 65536 wedges.
  unsigned int add(unsigned int vertex, const Maths::Color4b& color, const Maths::Vec3<float>& normal,
                   const Maths::Vec2<float>& texco);

 private:
  // Lists the entries the mesh or skin holds.
  void listHeld();
};

// Triangles in drawing order; a triangle's index is its place in that order.
class JSERVER_API TriangleIterator : public MeshIterator {
 public:
  TriangleIterator() = default;
  explicit TriangleIterator(const Mesh& mesh);
  explicit TriangleIterator(const Skin& skin);

  // The wedge of corner 0, 1 or 2.
  unsigned int wedge(unsigned int corner) const;
  Shader shader() const;
  // The new triangle's index; kRefused for wedges that the mesh does not hold, two equal wedges, a 257th
  // shader or a full mesh (63000 triangles).
  unsigned int add(unsigned int wedge0, unsigned int wedge1, unsigned int wedge2, const Shader& shader);

 private:
  // Lists the entries the mesh or skin holds.
  void listHeld();
};

class JSERVER_API Mesh : public Geom {
  J_KIND_MEMBERS(Mesh, Geom)
  // A new empty mesh; invalid when it cannot be made.
  static Mesh create(const char* name, const Database& database = Database());

  VertexIterator vertices() const { return VertexIterator(*this); }
  WedgeIterator wedges() const { return WedgeIterator(*this); }
  TriangleIterator triangles() const { return TriangleIterator(*this); }
  // The entries the mesh holds; 0 for an invalid handle.
  unsigned int triangleCount() const;
  unsigned int vertexCount() const;
  unsigned int wedgeCount() const;

  // Markers built whole: a white box of six faces, or a rod of square section about the line between the
  // points, each face with its own four corners and two triangles of the shader. 0, or a failure for an
  // invalid mesh, a rod without length, or a mesh that cannot take the 24 corners, 12 triangles or the shader.
  unsigned int addBox(const Maths::Box3f& box, const Shader& shader);
  unsigned int addRod(const Maths::Vec3<float>& from, const Maths::Vec3<float>& to, float radius,
                      const Shader& shader);
};

}  // namespace J
