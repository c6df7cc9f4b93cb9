// A primitive (index) array of a display device, used by the software pipeline: primitives of one kind,
// indexCount(type, count) indices of 16 bits. Plain object: its creator deletes it.
#pragma once

namespace Draw {

class SimplePrimitiveArray {
 public:
  virtual ~SimplePrimitiveArray() = default;

  virtual unsigned int count() = 0;
  virtual unsigned int type() = 0;
  virtual unsigned int indexCount() = 0;
  virtual unsigned short* lock() = 0;
  // True on failure.
  virtual bool unlock() = 0;
  // 65535.
  virtual unsigned int maxIndex() = 0;

 protected:
  SimplePrimitiveArray() = default;
  SimplePrimitiveArray(const SimplePrimitiveArray&) = delete;
  SimplePrimitiveArray& operator=(const SimplePrimitiveArray&) = delete;
};

}  // namespace Draw
