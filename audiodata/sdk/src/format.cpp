/*
 * Keeps the numeric fields in one array beside a mask of the bits that count, plus its own copy of
 * the extra bytes. Setters share one helper, while clearing bits leaves the values in place, so
 * code that relies on a value must test its bit first. Comparing and merging read the other format
 * through its interface. Type names and reading from data are passed to the manager, fetched anew
 * for each call.
 */
#include "format.h"

#include <algorithm>
#include <cstring>

#include "components.h"
#include "jaudiodata/manager.h"
#include "jaudiodata/results.h"

namespace AudioData {

unsigned FormatImpl::valueOf(Format* format, int field) {
  switch (field) {
    case kFileType: return format->fileType();
    case kCodeType: return format->codeType();
    case kBitRate: return format->bitRate();
    case kBitsPerSample: return format->bitsPerSample();
    case kBlockAlign: return format->blockAlign();
    case kChannels: return format->channels();
    default: return format->dataOffset();
  }
}

unsigned FormatImpl::validFields() { return valid_; }
unsigned FormatImpl::fileType() { return fields_[kFileType]; }
unsigned FormatImpl::codeType() { return fields_[kCodeType]; }
unsigned FormatImpl::bitRate() { return fields_[kBitRate]; }
unsigned FormatImpl::bitsPerSample() { return fields_[kBitsPerSample]; }
unsigned FormatImpl::blockAlign() { return fields_[kBlockAlign]; }
unsigned FormatImpl::channels() { return fields_[kChannels]; }
unsigned FormatImpl::dataOffset() { return fields_[kDataOffset]; }

Com::Result FormatImpl::set(FieldIndex field, unsigned value) {
  fields_[field] = value;
  // The index is also the bit number, so the order of the indexes must follow FormatField:
  // channels, 0x20, has to be index 5.
  valid_ |= 1u << field;
  return Com::kOk;
}

Com::Result FormatImpl::setFileType(unsigned value) { return set(kFileType, value); }
Com::Result FormatImpl::setCodeType(unsigned value) { return set(kCodeType, value); }
Com::Result FormatImpl::setBitRate(unsigned value) { return set(kBitRate, value); }
Com::Result FormatImpl::setBitsPerSample(unsigned value) { return set(kBitsPerSample, value); }
Com::Result FormatImpl::setBlockAlign(unsigned value) { return set(kBlockAlign, value); }
Com::Result FormatImpl::setChannels(unsigned value) { return set(kChannels, value); }
Com::Result FormatImpl::setDataOffset(unsigned value) { return set(kDataOffset, value); }

Com::Result FormatImpl::setValidFields(unsigned fields) {
  valid_ = fields;
  return Com::kOk;
}

Com::Result FormatImpl::invalidateFields(unsigned fields) {
  // Clearing 0x24 from 0x7F, for example, leaves 0x5B.
  valid_ &= ~fields;
  return Com::kOk;
}

Com::Result FormatImpl::fileTypeName(Utils::String& subtype) {
  // An invalidated type still has its old number stored, which must not be looked up.
  if (!(valid_ & kFileTypeField)) return kUnknownFileType;
  ComponentRef<JtManager> manager = theManager();
  return manager ? manager->fileTypeName(fields_[kFileType], subtype) : kUnknownFileType;
}

Com::Result FormatImpl::fileTypeExtension(Utils::String& extension) {
  if (!(valid_ & kFileTypeField)) return kUnknownFileType;
  ComponentRef<JtManager> manager = theManager();
  return manager ? manager->fileTypeExtension(fields_[kFileType], extension) : kUnknownFileType;
}

unsigned FormatImpl::extraDataSize() { return static_cast<unsigned>(extraData_.size()); }

Com::Result FormatImpl::setExtraData(const void* data, unsigned size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  extraData_.assign(bytes, bytes + size);
  return Com::kOk;
}

Com::Result FormatImpl::getExtraData(void* buffer, unsigned size) {
  const size_t count = std::min<size_t>(size, extraData_.size());
  // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
  if (count) std::memcpy(buffer, extraData_.data(), count);
  return Com::kOk;
}

Com::Result FormatImpl::readFrom(AudioDataLocation* location, unsigned* dataSize) {
  ComponentRef<JtManager> manager = theManager();
  // The format passes itself on, so the codec that recognises the data fills it directly.
  return manager ? manager->readFormat(location, this, dataSize) : kNoCodecReadsFormat;
}

bool FormatImpl::matches(Format* other, unsigned mask) {
  // Only fields valid on both sides can disagree: with 0x21 here and 0x22 there, a full mask
  // compares just 0x20, the channels.
  const unsigned compared = mask & valid_ & other->validFields();
  for (int field = 0; field < kCount; ++field) {
    if ((compared & (1u << field)) && fields_[field] != valueOf(other, field)) return false;
  }
  return true;
}

Com::Result FormatImpl::merge(Format* other) {
  // This check comes before the first change, so a conflict leaves the format whole.
  if (!matches(other, valid_)) return kFormatsConflict;
  // With 0x22 valid here and 0x2C there, 0x0C is taken: bit rate and bits per sample. Bits outside
  // the known fields are dropped.
  const unsigned taken = other->validFields() & ~valid_ & kAllFormatFields;
  for (int field = 0; field < kCount; ++field) {
    if (taken & (1u << field)) set(static_cast<FieldIndex>(field), valueOf(other, field));
  }
  // Extra bytes never cause a conflict: those of the other format replace the ones here, and an
  // empty block leaves them alone.
  if (other != this && other->extraDataSize() != 0) {
    std::vector<unsigned char> copy(other->extraDataSize());
    other->getExtraData(copy.data(), static_cast<unsigned>(copy.size()));
    extraData_ = std::move(copy);
  }
  return Com::kOk;
}

}  // namespace AudioData
