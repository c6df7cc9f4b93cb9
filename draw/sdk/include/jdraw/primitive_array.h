// The 16-bit vertex indices that turn a vertex array into points, lines, triangles, quadrilaterals, strips or
// fans. A static model owns one, forwards its index operations to it and asks it to intersect rays with the
// model's triangles.
#pragma once

#include <cstdint>
#include <memory>

#include "jdraw/compiled_fvf.h"
#include "jdraw/driver_types.h"
#include "jdraw/export.h"
#include "jmaths/ray.h"

namespace Draw {

class VertexArray;

class JDRAW_API PrimitiveArray {
 public:
  using Kind = PrimitiveType;

  // count primitives, every index (the leading ones too) 0.
  PrimitiveArray(unsigned int kind, unsigned int count);
  PrimitiveArray(const PrimitiveArray&) = delete;
  PrimitiveArray& operator=(const PrimitiveArray&) = delete;

  // The whole storage, from the first leading index; locks nest.
  uint16_t* lock();
  void unlock();
  // The primitive's first own index; null (logged) while unlocked or at or past the size.
  uint16_t* primitive(unsigned int index);
  // False, changing nothing, when the primitive already has these indices. The index is below the size.
  bool setPrimitive(unsigned int index, const uint16_t* indices);
  // Each form fits only the kinds with that many components; another raises 0x80040302.
  unsigned int add(uint16_t i0);
  unsigned int add(uint16_t i0, uint16_t i1);
  unsigned int add(uint16_t i0, uint16_t i1, uint16_t i2);
  unsigned int add(uint16_t i0, uint16_t i1, uint16_t i2, uint16_t i3);
  // Keeps the leading indices and the first primitives that fit; new primitives get 0 indices. The size is at
  // most the capacity.
  unsigned int resize(unsigned int size, unsigned int capacity);
  unsigned int size() const { return size_; }
  unsigned int kind() const { return kind_; }
  unsigned int components() const { return static_cast<unsigned int>(components_); }
  unsigned int leading() const { return static_cast<unsigned int>(leading_); }

  // Intersects the ray with the triangles facing it over the vertices of the array, which it locks for reading
  // (the caller holds no lock on it; triangles with a corner past its size are skipped). On a hit nearer than
  // (or as near as) distance, distance shrinks to it, hitIndex names the primitive (the later one among
  // equally near hits; -1 without a hit) and hitVertex, laid out by hitFormat, takes the hit point and the
  // components interpolated from the corners.
  bool rayIntersect(VertexArray& vertices, const Maths::Rayf& ray, int& hitIndex, float& distance,
                    unsigned int hitFormat, void* hitVertex);

 private:
  unsigned int append(const uint16_t* indices, unsigned int count);
  bool hitTriangle(const CompiledFVF& vertexLayout, const void* vertices, const Maths::Rayf& ray,
                   const uint16_t corners[3], float& distance, const CompiledFVF& hitLayout, void* hitVertex) const;

  int32_t lockCount_;
  int32_t leading_;
  int32_t components_;
  unsigned int kind_;
  unsigned int size_;
  unsigned int capacity_;
  std::unique_ptr<uint16_t[]> indices_;
};

}  // namespace Draw
