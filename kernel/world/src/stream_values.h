// The stream forms of the maths values that the world's self-packing classes write: their floats in order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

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

// Little-endian words inside the byte arrays of the world's tables.
inline void putWord(char* at, uint32_t word) {
  for (unsigned int i = 0; i < 4; ++i) at[i] = static_cast<char>(word >> (8 * i));
}

inline uint32_t wordAt(const char* at) {
  uint32_t word = 0;
  for (unsigned int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(static_cast<uint8_t>(at[i])) << (8 * i);
  return word;
}

inline uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline float floatOf(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A table is stored as its element count, then its elements' bytes as one byte array.
inline unsigned int putBytes(DStream& stream, unsigned int count, const std::string& bytes) {
  stream.put(count);
  return stream.writeByteArray(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

// Reads the bytes of `count` elements of `elementBytes` each; a count the stream cannot hold, or an array of
// another length, is corrupt.
inline unsigned int getBytes(DStream& stream, unsigned int count, unsigned int elementBytes, std::string& bytes) {
  unsigned int result = stream.checkCount(count, elementBytes);
  if (result != 0) return result;
  bytes.assign(static_cast<size_t>(count) * elementBytes, 0);
  const unsigned int start = stream.pos();
  result = stream.readByteArray(bytes.empty() ? nullptr : &bytes[0], static_cast<unsigned int>(bytes.size()));
  // The array's tag, 32-bit length and element tag come before its bytes.
  if (result == 0 && stream.pos() - start != 6 + bytes.size()) result = DStream::kCorrupt;
  return result;
}

// A count and then the table's bytes.
inline unsigned int getTableBytes(DStream& stream, unsigned int elementBytes, unsigned int& count, std::string& bytes) {
  unsigned int result = stream.get(count);
  if (result == 0) result = getBytes(stream, count, elementBytes, bytes);
  return result;
}

}  // namespace JtWorldStream
