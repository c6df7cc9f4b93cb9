// The description of audio data: seven optional fields, each counted only while its validity bit is set,
// and extra bytes that only codecs interpret. Formats merge into one another when they agree.
#pragma once

#include "jaudiodata/location.h"
#include "jcom/unknown.h"
#include "jutils/string.h"

namespace AudioData {

constexpr Com::UUID kFormatClassId{0xD6FA4649, 0xE476, 0x455E, {0xB0, 0x05, 0x1F, 0xBF, 0xFF, 0xAC, 0xF3, 0x94}};

// The validity bits of the fields.
enum FormatField : unsigned {
  kFileTypeField = 0x1,
  kCodeTypeField = 0x2,
  kBitRateField = 0x4,       // bits per second over all channels
  kBitsPerSampleField = 0x8,
  kBlockAlignField = 0x10,   // bytes per block
  kChannelsField = 0x20,
  kDataOffsetField = 0x40,   // bytes that precede the sample data at the location
  kAllFormatFields = 0x7F,
};

// The built-in file types and code types of the manager, as a fresh process numbers them.
enum FileType : unsigned { kWavFile = 1, kVagFile = 2, kWmaFile = 3, kStereoVagFile = 4 };
enum CodeType : unsigned { kPcmCode = 1 };

class Format : public Com::Unknown {
 public:
  static constexpr Com::UUID iid{0xFABFA7ED, 0xE15E, 0x4920, {0x93, 0xE3, 0xE1, 0xA6, 0xC3, 0x0A, 0x34, 0x3C}};

  virtual unsigned validFields() = 0;
  // The getters give the stored value whether or not its bit is set.
  virtual unsigned fileType() = 0;
  virtual unsigned codeType() = 0;
  virtual unsigned bitRate() = 0;
  virtual unsigned bitsPerSample() = 0;
  virtual unsigned blockAlign() = 0;
  virtual unsigned channels() = 0;
  virtual unsigned dataOffset() = 0;
  // Each setter stores the value and sets its bit; 0.
  virtual Com::Result setFileType(unsigned value) = 0;
  virtual Com::Result setCodeType(unsigned value) = 0;
  virtual Com::Result setBitRate(unsigned value) = 0;
  virtual Com::Result setBitsPerSample(unsigned value) = 0;
  virtual Com::Result setBlockAlign(unsigned value) = 0;
  virtual Com::Result setChannels(unsigned value) = 0;
  virtual Com::Result setDataOffset(unsigned value) = 0;
  // Replaces all bits, or clears the given ones; the values stay. 0.
  virtual Com::Result setValidFields(unsigned fields) = 0;
  virtual Com::Result invalidateFields(unsigned fields) = 0;
  // The manager's subtype or extension of the file type; kUnknownFileType without a known valid one.
  virtual Com::Result fileTypeName(Utils::String& subtype) = 0;
  virtual Com::Result fileTypeExtension(Utils::String& extension) = 0;
  virtual unsigned extraDataSize() = 0;
  // Keeps a copy of the bytes (none for size 0). 0.
  virtual Com::Result setExtraData(const void* data, unsigned size) = 0;
  // Copies as many of the extra bytes as fit in `size`. 0.
  virtual Com::Result getExtraData(void* buffer, unsigned size) = 0;
  // Fills this format from the data at the location through the first codec that reads it, and the number
  // of bytes of sample data (0 when the codec leaves it to the reader); kNoCodecReadsFormat when none does.
  virtual Com::Result readFrom(AudioDataLocation* location, unsigned* dataSize) = 0;
  // True unless a field selected by the mask is valid in both formats with different values.
  virtual bool matches(Format* other, unsigned mask) = 0;
  // Takes the fields this format lacks, and the extra data, from the other; kFormatsConflict, and no change,
  // when a field valid in both differs.
  virtual Com::Result merge(Format* other) = 0;
};

}  // namespace AudioData
