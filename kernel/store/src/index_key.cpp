/*
 * Orders, prefetches and streams index keys; IndexKeyString delegates its part to the text it
 * holds.
 */
#include "jkstore/index_key.h"

#include "jkstore/dstream.h"
#include "jkstore/storable.h"

JT_DEFINE_STREAMABLE(IndexKeyString)

IndexKey::~IndexKey() {}

void IndexKey::prefetchOwned(unsigned int) const {}

int IndexKey::compareAny(const IndexKey& other) const {
  // Kinds sort in descending order: kind 1 against kind 2 gives 2 - 1 = 1. Equal kinds go on to
  // compare(), whose cast in IndexKeyString relies on this check.
  if (kind_ != other.kind_) return other.kind_ - kind_;
  return compare(other);
}

IndexKeyString::~IndexKeyString() {}

void IndexKeyString::prefetchOwned(unsigned int depth) const {
  if (depth == 0) {
    text_.prefetch();
  } else if (depth == 1 && text_.size() != 0) {
    JtStorableBase::prefetchBlockHead(static_cast<const char*>(text_));
  }
}

int IndexKeyString::compare(const IndexKey& other) const {
  return text_.compare(static_cast<const IndexKeyString&>(other).text_);
}

unsigned int IndexKeyString::pack(DStream& stream) const { return stream.put(text_); }

unsigned int IndexKeyString::unpack(DStream& stream) { return stream.get(text_); }
