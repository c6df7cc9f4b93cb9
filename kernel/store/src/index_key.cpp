#include "jkstore/index_key.h"

#include "jkstore/dstream.h"

JT_DEFINE_STREAMABLE(IndexKeyString)

IndexKey::~IndexKey() {}

int IndexKey::compareAny(const IndexKey& other) const {
  if (kind_ != other.kind_) return other.kind_ - kind_;
  return compare(other);
}

IndexKeyString::~IndexKeyString() {}

int IndexKeyString::compare(const IndexKey& other) const {
  return text_.compare(static_cast<const IndexKeyString&>(other).text_);
}

unsigned int IndexKeyString::pack(DStream& stream) const { return stream.put(text_); }

unsigned int IndexKeyString::unpack(DStream& stream) { return stream.get(text_); }
