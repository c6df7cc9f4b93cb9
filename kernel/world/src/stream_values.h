// The stream forms of the maths values that the world's self-packing classes write: their floats in order.
#pragma once

#include "jkstore/dstream.h"
#include "jmaths/box.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"

namespace JtWorldStream {

inline unsigned int put(DStream& stream, const Maths::Vec3<float>& v) {
  stream.put(v.x);
  stream.put(v.y);
  return stream.put(v.z);
}

inline unsigned int get(DStream& stream, Maths::Vec3<float>& v) {
  unsigned int result = stream.get(v.x);
  if (result == 0) result = stream.get(v.y);
  if (result == 0) result = stream.get(v.z);
  return result;
}

inline unsigned int put(DStream& stream, const Maths::Quat4f& q) {
  stream.put(q.x);
  stream.put(q.y);
  stream.put(q.z);
  return stream.put(q.w);
}

inline unsigned int get(DStream& stream, Maths::Quat4f& q) {
  unsigned int result = stream.get(q.x);
  if (result == 0) result = stream.get(q.y);
  if (result == 0) result = stream.get(q.z);
  if (result == 0) result = stream.get(q.w);
  return result;
}

inline unsigned int put(DStream& stream, const Maths::Box3f& box) {
  put(stream, box.min);
  return put(stream, box.max);
}

inline unsigned int get(DStream& stream, Maths::Box3f& box) {
  unsigned int result = get(stream, box.min);
  if (result == 0) result = get(stream, box.max);
  return result;
}

}  // namespace JtWorldStream
