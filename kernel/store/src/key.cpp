/*
 * Copies, packs and unpacks a key made of one value, keyVal_, which starts at zero in default and
 * blank-built keys; both stream calls return the stream's result code.
 */
#include "jkstore/key.h"

#include "jkstore/dstream.h"

JT_DEFINE_STORABLE(JtKey)

JtKey::JtKey() : keyVal_(0u) {}

JtKey::JtKey(JtRegBlank* blank) : JtStorable<JtKey>(blank), keyVal_(0u) {}

JtKey::JtKey(const JtKey& other) : JtStorable<JtKey>(other), keyVal_(other.keyVal_) {}

JtKey& JtKey::operator=(const JtKey& other) {
  JtStorable<JtKey>::operator=(other);
  keyVal_ = other.keyVal_;
  return *this;
}

JtKey::~JtKey() {}

unsigned int JtKey::pack(DStream& stream) const { return stream.put(keyVal_); }

unsigned int JtKey::unpack(DStream& stream) { return stream.get(keyVal_); }
