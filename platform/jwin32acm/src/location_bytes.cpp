/*
 * The constructor turns each kind of location into either a file handle with a base offset or a
 * memory pointer, and read() picks between the two by whether memory_ is set. Offsets passed to
 * read() count from the start of the location's data, not of the file.
 */
#include "location_bytes.h"

#include <cstring>

namespace Acm {

namespace {

constexpr int kOpenReadOnly = 1;

}  // namespace

LocationBytes::LocationBytes(AudioData::AudioDataLocation* location) {
  switch (location->kind()) {
    case AudioData::AudioDataLocation::File: {
      Utils::String path;
      location->getFile(path);
      file_ = JIF_Open(path, kOpenReadOnly, 0);
      ownsFile_ = true;
      valid_ = file_ != JIF_INVALID_FILE;
      if (valid_) size_ = JIF_FileSize(file_);
      break;
    }
    case AudioData::AudioDataLocation::FileSection:
      location->getFileSection(&file_, &fileOffset_, &size_);
      // The 64-bit sum refuses a section that ends past 32 bits, so fileOffset_ + offset in read()
      // cannot wrap.
      valid_ = file_ != JIF_INVALID_FILE && uint64_t{fileOffset_} + size_ <= 0xFFFFFFFFu;
      break;
    case AudioData::AudioDataLocation::Memory: {
      void* memory = nullptr;
      location->getMemory(&memory, &size_);
      memory_ = static_cast<const unsigned char*>(memory);
      valid_ = memory_ != nullptr;
      break;
    }
    default:
      break;
  }
}

LocationBytes::~LocationBytes() {
  // A section's handle belongs to whoever supplied it and stays open.
  if (ownsFile_ && file_ != JIF_INVALID_FILE) JIF_Close(file_);
}

bool LocationBytes::read(uint32_t offset, void* buffer, uint32_t count) {
  if (!valid_ || uint64_t{offset} + count > size_) return false;
  if (memory_) {
    if (count) std::memcpy(buffer, memory_ + offset, count);
    return true;
  }
  const uint32_t position = fileOffset_ + offset;
  if (static_cast<uint32_t>(JIF_LSeek(file_, static_cast<int32_t>(position), 0)) != position) return false;
  auto* bytes = static_cast<unsigned char*>(buffer);
  uint32_t done = 0;
  // A read may deliver less than asked, so the rest is requested again; a failure can leave the
  // buffer partly filled.
  while (done < count) {
    const uint32_t left = count - done;
    const int32_t got = JIF_Read(file_, bytes + done, static_cast<int32_t>(left > INT32_MAX ? INT32_MAX : left));
    if (got <= 0) return false;
    done += static_cast<uint32_t>(got);
  }
  return true;
}

}  // namespace Acm
