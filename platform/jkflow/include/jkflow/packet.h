// A packet of the flow library: a stored block of bytes of exactly its byte count, read and written at an
// offset, with a time stamp. It packs itself, so it can be interned into any volume with no stored class
// description, and its stored element ends with its raw bytes: size, then the bytes as one byte array.
#pragma once

#include <cstdint>

#include "jkflow/export.h"
#include "jkstore/class_registrar.h"
#include "jkstore/storable.h"
#include "jutils/time.h"

class JtClip;

class JKFLOW_API JtPacket : public JtStorable<JtPacket> {
 public:
  // A new packet of `size` zero bytes, stamped with the current time.
  explicit JtPacket(unsigned int size);
  // The registration blank: no record, no bytes.
  explicit JtPacket(JtRegBlank* blank);
  // A packet is one persistent block of bytes: it is never copied.
  JtPacket(const JtPacket&) = delete;
  JtPacket& operator=(const JtPacket&) = delete;
  ~JtPacket() override;

  JT_STREAMABLE_MEMBERS(JtPacket)

  // Copy up to `count` bytes starting at `offset` out of or into the block; the number of bytes copied (0
  // when `offset` is at or past the end). A write never grows the block; it stamps the packet and marks it
  // modified when it copied any byte.
  unsigned int readAt(unsigned int offset, void* buffer, unsigned int count) const;
  unsigned int writeAt(unsigned int offset, const void* buffer, unsigned int count);

  unsigned int size() const { return size_; }
  const unsigned char* data() const { return data_; }
  unsigned char* data() { return data_; }
  // The time of the packet's last change or load, on the zero-based clock of this process (JIF_ZeroBasedTime);
  // not stored.
  const Utils::Time& timeStamp() const { return timeStamp_; }
  void timeStamp(const Utils::Time& stamp) { timeStamp_ = stamp; }

  // The byte count as 'I', then the bytes as a byte array; the bytes end the stream.
  unsigned int pack(DStream& stream) const override;
  unsigned int unpack(DStream& stream) override;
  // A loaded packet is stamped with the time it came into memory.
  void loaded() override;
  unsigned int loadSize() const override;
  using JtStorableBase::loadSize;

 protected:
  friend class JtClip;
  // Makes the block exactly `size` bytes: the first bytes are kept, new bytes are zero. False, and nothing
  // changes, when the memory cannot be had.
  bool resize(unsigned int size);

 private:
  void stamp();

  uint32_t size_;
  unsigned char* data_;
  Utils::Time timeStamp_;
};
