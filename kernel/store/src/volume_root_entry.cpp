/*
 * Streams a key with the position and size stored for it, in that fixed order for both directions.
 */
#include "jkstore/volume_root_entry.h"

#include "jkstore/dstream.h"

JT_DEFINE_STREAMABLE(VolumeRootEntry)

VolumeRootEntry::VolumeRootEntry() : pos_(0), size_(0) {}

VolumeRootEntry::VolumeRootEntry(const String& key, uint32_t pos, uint32_t size)
    : key_(key), pos_(pos), size_(size) {}

VolumeRootEntry::~VolumeRootEntry() {}

unsigned int VolumeRootEntry::pack(DStream& stream) const {
  stream.put(key_);
  stream.put(static_cast<unsigned int>(pos_));
  stream.put(static_cast<unsigned int>(size_));
  return 0;
}

unsigned int VolumeRootEntry::unpack(DStream& stream) {
  pos_ = 0;
  size_ = 0;
  unsigned int result = stream.get(key_);
  // Locals hold both numbers until all reads succeed; on failure pos_ and size_ stay 0, though
  // key_ may already be replaced.
  unsigned int pos = 0;
  unsigned int size = 0;
  if (result == 0) result = stream.get(pos);
  if (result == 0) result = stream.get(size);
  if (result != 0) return result;
  pos_ = pos;
  size_ = size;
  return 0;
}
