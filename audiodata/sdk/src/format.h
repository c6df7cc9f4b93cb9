// The format component: seven fields with their validity bits, and an owned copy of the extra data.
#pragma once

#include <vector>

#include "jaudiodata/format.h"
#include "jcom/com_object.h"

namespace AudioData {

class FormatImpl : public Com::ComObject<Format> {
 public:
  unsigned validFields() override;
  unsigned fileType() override;
  unsigned codeType() override;
  unsigned bitRate() override;
  unsigned bitsPerSample() override;
  unsigned blockAlign() override;
  unsigned channels() override;
  unsigned dataOffset() override;
  Com::Result setFileType(unsigned value) override;
  Com::Result setCodeType(unsigned value) override;
  Com::Result setBitRate(unsigned value) override;
  Com::Result setBitsPerSample(unsigned value) override;
  Com::Result setBlockAlign(unsigned value) override;
  Com::Result setChannels(unsigned value) override;
  Com::Result setDataOffset(unsigned value) override;
  Com::Result setValidFields(unsigned fields) override;
  Com::Result invalidateFields(unsigned fields) override;
  Com::Result fileTypeName(Utils::String& subtype) override;
  Com::Result fileTypeExtension(Utils::String& extension) override;
  unsigned extraDataSize() override;
  Com::Result setExtraData(const void* data, unsigned size) override;
  Com::Result getExtraData(void* buffer, unsigned size) override;
  Com::Result readFrom(AudioDataLocation* location, unsigned* dataSize) override;
  bool matches(Format* other, unsigned mask) override;
  Com::Result merge(Format* other) override;

 private:
  // The fields in the order of their bits, from the file type (bit 0x1) to the data offset (bit 0x40).
  enum FieldIndex { kFileType, kCodeType, kBitRate, kBitsPerSample, kBlockAlign, kChannels, kDataOffset, kCount };

  Com::Result set(FieldIndex field, unsigned value);
  static unsigned valueOf(Format* format, int field);

  unsigned fields_[kCount] = {};
  unsigned valid_ = 0;
  std::vector<unsigned char> extraData_;
};

}  // namespace AudioData
