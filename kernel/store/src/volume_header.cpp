/*
 * Holds the header fields of a volume and moves them through a stream as seven unsigned integers.
 * The order in pack and unpack must stay identical, because nothing in the stream labels a field.
 */
#include "jkstore/volume_header.h"

#include "jkstore/dstream.h"

JT_DEFINE_STREAMABLE(VolumeHeader)

VolumeHeader::VolumeHeader() { reset(); }

VolumeHeader::~VolumeHeader() {}

void VolumeHeader::reset() {
  magic_ = kMagic;
  versionMajor_ = kVersionMajor;
  versionMinor_ = kVersionMinor;
  infoPos_ = 0;
  infoSize_ = 0;
  rootTablePos_ = 0;
  rootTableSize_ = 0;
}

unsigned int VolumeHeader::pack(DStream& stream) const {
  const uint32_t fields[] = {magic_, versionMajor_, versionMinor_, infoPos_, infoSize_, rootTablePos_,
                             rootTableSize_};
  for (uint32_t field : fields) stream.put(static_cast<unsigned int>(field));
  return 0;
}

unsigned int VolumeHeader::unpack(DStream& stream) {
  // Starting from the defaults means that after a failed read, the fields not reached hold reset
  // values, not leftovers.
  reset();
  uint32_t* const fields[] = {&magic_, &versionMajor_, &versionMinor_, &infoPos_, &infoSize_, &rootTablePos_,
                              &rootTableSize_};
  for (uint32_t* field : fields) {
    unsigned int value = 0;
    const unsigned int result = stream.get(value);
    if (result != 0) return result;
    *field = value;
  }
  return 0;
}
