// Vectors that write themselves to a data stream: the element count, then each element in index order in
// its own stream form (an OID, a reference's OID, or a streamable object). The ordered kind keeps its
// elements sorted by their `<` while it is built, and keeps the stored order when it is read. A stored count
// that the stream cannot hold (each element takes at least its tag byte) fails as a corrupt file.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/streamable.h"
#include "jutils/ordered_vector.h"
#include "jutils/vector.h"

namespace JtPersistentVector {

template <class V>
unsigned int pack(const V& vector, DStream& stream) {
  stream.put(static_cast<unsigned int>(vector.count()));
  for (uint32_t i = 0; i < vector.count(); ++i) {
    const unsigned int result = stream.put(vector[i]);
    if (result != 0) return result;
  }
  return 0;
}

// Each element in its own stream form; OIDs all in one read.
template <class T>
unsigned int getElements(DStream& stream, T* elements, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned int result = stream.get(elements[i]);
    if (result != 0) return result;
  }
  return 0;
}

inline unsigned int getElements(DStream& stream, OID* elements, uint32_t count) { return stream.get(elements, count); }

template <class V>
unsigned int unpack(V& vector, DStream& stream) {
  unsigned int count = 0;
  unsigned int result = stream.get(count);
  if (result == 0) result = stream.checkCount(count, 1);
  if (result != 0) return result;
  vector.sizeToExact(count);
  return getElements(stream, vector.data(), count);
}

}  // namespace JtPersistentVector

template <class T>
class StreamableVector : public JtStreamable, public Utils::Vector<T> {
 public:
  JT_STREAMABLE_MEMBERS(StreamableVector)

  StreamableVector() {}
  StreamableVector(const StreamableVector& other) = default;
  StreamableVector& operator=(const StreamableVector& other) = default;
  ~StreamableVector() override = default;

  unsigned int pack(DStream& stream) const override { return JtPersistentVector::pack(*this, stream); }
  unsigned int unpack(DStream& stream) override { return JtPersistentVector::unpack(*this, stream); }
};

template <class T>
typename StreamableVector<T>::RegMan StreamableVector<T>::reg_;

template <class T>
StreamableVector<T>::RegMan::RegMan()
    : StreamableRegistrar(StreamableVector::thisClassName(), StreamableVector::builderFn, nullptr, 0) {}

template <class T>
JtStreamable* StreamableVector<T>::builderFn() {
  return new StreamableVector;
}

template <class T>
class StreamableOrderedVector : public JtStreamable, public Utils::OrderedVector<T, Utils::OrderByLess<T>> {
 public:
  JT_STREAMABLE_MEMBERS(StreamableOrderedVector)

  StreamableOrderedVector() {}
  StreamableOrderedVector(const StreamableOrderedVector& other) = default;
  StreamableOrderedVector& operator=(const StreamableOrderedVector& other) = default;
  ~StreamableOrderedVector() override = default;

  unsigned int pack(DStream& stream) const override { return JtPersistentVector::pack(*this, stream); }
  unsigned int unpack(DStream& stream) override { return JtPersistentVector::unpack(*this, stream); }
};

template <class T>
typename StreamableOrderedVector<T>::RegMan StreamableOrderedVector<T>::reg_;

template <class T>
StreamableOrderedVector<T>::RegMan::RegMan()
    : StreamableRegistrar(StreamableOrderedVector::thisClassName(), StreamableOrderedVector::builderFn, nullptr,
                          0) {}

template <class T>
JtStreamable* StreamableOrderedVector<T>::builderFn() {
  return new StreamableOrderedVector;
}
