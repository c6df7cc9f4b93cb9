// A renderer's container of vertices of one format, laid out by Draw::CompiledFVF. The vertices live in system
// memory and are read and written between lock and unlock; the array can share equal vertices and count the
// references to each, and it keeps a copy on the display device that is refreshed only after a change.
#pragma once

#include "jdraw/export.h"
#include "jutils/object.h"

namespace Draw {

class Renderer;

class JDRAW_API VertexArray : public Utils::Object {
 public:
  // Lock modes: read only, and the modes of the array's own writes; any mode but kRead marks the array
  // changed at unlock. Callers that rewrite every vertex use kRewrite.
  enum LockMode : unsigned int { kRead = 0, kResizing = 1, kSettingVertex = 2, kRewrite = 3, kAdding = 4 };
  static constexpr unsigned int kMaximumSize = 65535;
  // What addVertex gives when the array cannot grow.
  static constexpr unsigned int kNoVertex = 0xFFFFFFFFu;

  // The array's own reference count beside the per-vertex counts of the same names.
  using Utils::Countable::decRef;
  using Utils::Countable::incRef;
  using Utils::Countable::refCount;

  // Null when no renderer made the array.
  virtual Renderer* renderer() = 0;
  virtual unsigned int size() = 0;
  virtual unsigned int format() = 0;
  virtual unsigned int vertexSize() = 0;
  // Size and capacity become count; vertices past the old size get the format's defaults.
  virtual unsigned int resize(unsigned int count) = 0;
  // Grows the capacity to count (above the size), the size unchanged.
  virtual unsigned int reserve(unsigned int count) = 0;
  // The vertex's bytes; null while unlocked, past the size or for a free vertex.
  virtual void* vertex(unsigned int index) = 0;
  virtual unsigned int setVertex(unsigned int index, const void* vertex) = 0;
  // Shares an equal vertex in use, else takes a free slot or grows; the vertex's index. Turns sharing on.
  virtual unsigned int addVertex(const void* vertex) = 0;
  virtual unsigned int incRef(unsigned int index) = 0;
  // The vertex is freed when its last reference goes.
  virtual unsigned int decRef(unsigned int index) = 0;
  // 0 while the array does not share vertices.
  virtual unsigned int refCount(unsigned int index) = 0;
  // The first vertex (null for an array that never had storage); one lock at a time.
  virtual void* lock(unsigned int mode) = 0;
  virtual unsigned int unlock() = 0;
};

}  // namespace Draw
