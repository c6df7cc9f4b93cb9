// A key object: the 64-bit value that an encrypted element names by the key's OID at the head of its
// payload. Keys are read like any stored object; decrypting with them is not available.
#pragma once

#include "jkstore/class_registrar.h"
#include "jkstore/export.h"
#include "jkstore/storable.h"
#include "jkwheels/long_long.h"

class JKSTORE_API JtKey : public JtStorable<JtKey> {
 public:
  // A new key with a fresh OID; its value is unset until unpacked.
  JtKey();
  explicit JtKey(JtRegBlank* blank);
  JtKey(const JtKey& other);
  JtKey& operator=(const JtKey& other);
  ~JtKey() override;

  const LongLong& keyVal() const { return keyVal_; }

  unsigned int pack(DStream& stream) const override;
  unsigned int unpack(DStream& stream) override;

  JT_STREAMABLE_MEMBERS(JtKey)

 private:
  LongLong keyVal_;
};
