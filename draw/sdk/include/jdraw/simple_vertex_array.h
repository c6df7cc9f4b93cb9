// The device copy of a vertex array: vertices of one format, laid out by Draw::CompiledFVF. Counted.
#pragma once

#include "jutils/object.h"

namespace Draw {

class SimpleVertexArray : public Utils::Object {
 public:
  // Lock modes: other values mean plain writing.
  enum LockMode : unsigned int { kRead = 0, kRewrite = 3, kAppend = 4 };

  virtual unsigned int count() = 0;
  // The format bits.
  virtual unsigned int format() = 0;
  // Bytes per vertex.
  virtual unsigned int stride() = 0;
  // The vertex memory, or null on failure.
  virtual void* lock(unsigned int mode) = 0;
  virtual void unlock() = 0;
  // After filling: a skinned array may turn itself into skin data.
  virtual void prepare() = 0;
  // 65535.
  virtual unsigned int maxCount() = 0;
};

}  // namespace Draw
