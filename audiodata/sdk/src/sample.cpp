/*
 * Binds a sample to a file, a file section or memory, and reads and writes its bytes by offset.
 * setLocation binds to existing data for reading and takes the format from it; create binds to a
 * target for writing with a given format. The file handle depends on the kind of the current
 * location, so the old one is closed before the location is replaced. Reads and writes on files
 * pass through filePosition, which turns an offset in the data into a position in the file.
 */
#include "sample.h"

#include <cstdint>
#include <cstring>

#include "components.h"
#include "jaudiodata/results.h"

namespace AudioData {

namespace {

constexpr int kOpenReadOnly = 1;
constexpr int kOpenOrCreate = 4;

// Whether [offset, offset + count) ends within `size`, counted without wrapping.
bool withinSize(unsigned offset, unsigned count, unsigned size) {
  // With offset 0xFFFFFFF0 and count 0x20, a 32-bit sum would wrap to 0x10 and pass; the 64-bit
  // sum is 0x100000010 and fails.
  return uint64_t{offset} + count <= size;
}

}  // namespace

// Starts out with a location of its own, so the methods that ask for its kind have one before
// setLocation or create.
SampleImpl::SampleImpl() {
  createComponent(kLocationClassId, kLibraryName, location_);
  format_ = newFormat();
}

SampleImpl::~SampleImpl() { close(); }

// Sets `file_` without closing what it held, so callers run close() first. For a section
// `readOnly` has no effect: the access is whatever the caller opened the handle with. Memory needs
// no file.
Com::Result SampleImpl::open(AudioDataLocation* location, bool readOnly) {
  switch (location->kind()) {
    case AudioDataLocation::File: {
      Utils::String path;
      location->getFile(path);
      file_ = JIF_Open(path, readOnly ? kOpenReadOnly : kOpenOrCreate, 0);
      return file_ == JIF_INVALID_FILE ? kFileNotFound : Com::kOk;
    }
    case AudioDataLocation::FileSection: {
      unsigned offset = 0, size = 0;
      location->getFileSection(&file_, &offset, &size);
      return Com::kOk;
    }
    default:
      return Com::kOk;
  }
}

// Decides by the kind in `location_` whether the handle is ours, so it must run before `location_`
// changes. A section's handle is only forgotten, because its owner closes it.
void SampleImpl::close() {
  if (location_ && location_->kind() == AudioDataLocation::File && file_ != JIF_INVALID_FILE) JIF_Close(file_);
  file_ = JIF_INVALID_FILE;
}

// Works on local copies and assigns location, format and sizes after the last step that can fail,
// so a failed call leaves those as they were.
Com::Result SampleImpl::setLocation(AudioDataLocation* location) {
  close();
  ComponentRef<Format> format = newFormat();
  ComponentRef<AudioDataLocation> copy = copyLocation(location);
  if (!format || !copy) return kFailure;
  unsigned codecDataSize = 0;
  const unsigned kind = copy->kind();
  if (kind != AudioDataLocation::None) {
    const Com::Result result = format->readFrom(copy.get(), &codecDataSize);
    if (Com::failed(result)) return result;
  }
  // Stays at the largest value for a location of kind None, which has no size to ask for.
  unsigned size = 0xFFFFFFFFu;
  void* memory = nullptr;
  unsigned offset = 0;
  JIF_FileHandle* section = JIF_INVALID_FILE;
  if (kind == AudioDataLocation::File) {
    const Com::Result result = open(copy.get(), true);
    if (Com::failed(result)) return result;
    size = JIF_FileSize(file_);
  } else if (kind == AudioDataLocation::FileSection) {
    copy->getFileSection(&section, &offset, &size);
    open(copy.get(), true);
  } else if (kind == AudioDataLocation::Memory) {
    copy->getMemory(&memory, &size);
  }
  size_ = size;
  dataSize_ = codecDataSize;
  // The size from the codec wins. Without one, the data is taken to run from the data offset to
  // the end: 1044 bytes with offset 44 give 1000. If the offset is not valid or lies past the end,
  // the whole size counts as data.
  if (dataSize_ == 0) {
    dataSize_ = (format->validFields() & kDataOffsetField) && format->dataOffset() <= size
                    ? size - format->dataOffset()
                    : size;
  }
  location_ = copy;
  format_ = format;
  readOnly_ = true;
  return Com::kOk;
}

Com::Result SampleImpl::create(AudioDataLocation* location, Format* format) {
  close();
  ComponentRef<AudioDataLocation> copy = copyLocation(location);
  ComponentRef<Format> ownFormat = newFormat(format);
  if (!copy || !ownFormat) return kFailure;
  // Assigned before open(), so that a later close() sees the kind the handle belongs to.
  location_ = copy;
  readOnly_ = false;
  size_ = 0;
  dataSize_ = 0;
  format_ = ownFormat;
  return open(location_.get(), false);
}

// Hands out a copy, so changes the caller makes to it do not rebind the sample.
Com::Result SampleImpl::locationCopy(AudioDataLocation** location) {
  ComponentRef<AudioDataLocation> copy = copyLocation(location_.get());
  *location = copy.share();
  return copy ? Com::kOk : kFailure;
}

// Succeeds just while the sample is read-only, and writeLocation just while it is writable, so one
// of the two gives kWrongState.
Com::Result SampleImpl::readLocation(AudioDataLocation** location) {
  *location = nullptr;
  return readOnly_ ? locationCopy(location) : kWrongState;
}

Com::Result SampleImpl::writeLocation(AudioDataLocation** location) {
  *location = nullptr;
  return readOnly_ ? kWrongState : locationCopy(location);
}

Com::Result SampleImpl::format(Format** format) {
  ComponentRef<Format> copy = newFormat(format_.get());
  *format = copy.share();
  return copy ? Com::kOk : kFailure;
}

unsigned SampleImpl::size() { return size_; }

unsigned SampleImpl::dataSize() { return dataSize_; }

bool SampleImpl::isReadOnly() { return readOnly_; }

Com::Result SampleImpl::mergeFormat(Format* format) { return format_->merge(format); }

// A file's handle carries its access mode, so the switch closes it and opens the path again. The
// flag changes only after the open succeeded. For memory the flag is all that changes.
Com::Result SampleImpl::makeWritable() {
  if (!readOnly_) return Com::kOk;
  close();
  const Com::Result result = open(location_.get(), false);
  if (Com::failed(result)) return result;
  readOnly_ = false;
  return Com::kOk;
}

Com::Result SampleImpl::makeReadOnly() {
  if (readOnly_) return Com::kOk;
  close();
  const Com::Result result = open(location_.get(), true);
  if (Com::failed(result)) return result;
  readOnly_ = true;
  return Com::kOk;
}

// A section's offset is added to that of the data: byte 44 of a section at 4096 lies at 4140. The
// sum is made in 64 bits so that the limit can be checked before `position` is used.
bool SampleImpl::filePosition(unsigned offset, unsigned& position) {
  uint64_t start = 0;
  if (location_->kind() == AudioDataLocation::FileSection) {
    JIF_FileHandle* file = JIF_INVALID_FILE;
    unsigned sectionOffset = 0, sectionSize = 0;
    location_->getFileSection(&file, &sectionOffset, &sectionSize);
    start = sectionOffset;
  }
  const uint64_t at = start + offset;
  position = static_cast<unsigned>(at);
  return at <= 0xFFFFFFFFu;
}

Com::Result SampleImpl::readFile(unsigned position, void* buffer, unsigned count) {
  if (file_ == JIF_INVALID_FILE) return kFileReadError;
  // The position goes in as int32 and the result is compared as unsigned, so one past 2 GiB, such
  // as 0x80000000, matches when the same 32 bits come back.
  if (static_cast<unsigned>(JIF_LSeek(file_, static_cast<int32_t>(position), 0)) != position) return kFileReadError;
  auto* bytes = static_cast<unsigned char*>(buffer);
  unsigned done = 0;
  // One call may deliver less than asked for, so the loop goes on from `done`. Reaching the end of
  // the file early is an error, and a count of 0 reads nothing and succeeds.
  while (done < count) {
    const unsigned left = count - done;
    const int32_t got = JIF_Read(file_, bytes + done, static_cast<int32_t>(left > INT32_MAX ? INT32_MAX : left));
    if (got <= 0) return kFileReadError;
    done += static_cast<unsigned>(got);
  }
  return Com::kOk;
}

Com::Result SampleImpl::writeFile(unsigned position, const void* buffer, unsigned count) {
  if (file_ == JIF_INVALID_FILE) return kFileWriteError;
  if (static_cast<unsigned>(JIF_LSeek(file_, static_cast<int32_t>(position), 0)) != position) return kFileWriteError;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  unsigned done = 0;
  // Same loop as in readFile. When a later round fails, the bytes of the earlier rounds have
  // already been written.
  while (done < count) {
    const unsigned left = count - done;
    const int32_t put = JIF_Write(file_, bytes + done, static_cast<int32_t>(left > INT32_MAX ? INT32_MAX : left));
    if (put <= 0) return kFileWriteError;
    done += static_cast<unsigned>(put);
  }
  return Com::kOk;
}

Com::Result SampleImpl::read(unsigned offset, void* buffer, unsigned count) {
  if (!withinSize(offset, count, size_)) return kOutOfBounds;
  unsigned position = 0;
  switch (location_->kind()) {
    case AudioDataLocation::File:
    case AudioDataLocation::FileSection:
      if (!filePosition(offset, position)) return kFileReadError;
      return readFile(position, buffer, count);
    case AudioDataLocation::Memory: {
      void* memory = nullptr;
      unsigned size = 0;
      location_->getMemory(&memory, &size);
      // A count of 0 skips memcpy, which must not be given null pointers even for no bytes.
      if (count) std::memcpy(buffer, static_cast<const unsigned char*>(memory) + offset, count);
      return Com::kOk;
    }
    default:
      return Com::kOk;
  }
}

// Does not check against `size_`, which create sets to 0. A plain file may grow up to the 4 GiB
// limit, while a section and a memory block are bounded by the size in their location.
Com::Result SampleImpl::write(unsigned offset, const void* buffer, unsigned count) {
  if (readOnly_) return kWrongState;
  unsigned position = 0;
  switch (location_->kind()) {
    case AudioDataLocation::File:
      if (!filePosition(offset, position)) return kFileWriteError;
      return writeFile(position, buffer, count);
    case AudioDataLocation::FileSection: {
      JIF_FileHandle* file = JIF_INVALID_FILE;
      unsigned sectionOffset = 0, sectionSize = 0;
      location_->getFileSection(&file, &sectionOffset, &sectionSize);
      if (!withinSize(offset, count, sectionSize)) return kOutOfBounds;
      if (!filePosition(offset, position)) return kFileWriteError;
      return writeFile(position, buffer, count);
    }
    case AudioDataLocation::Memory: {
      void* memory = nullptr;
      unsigned size = 0;
      location_->getMemory(&memory, &size);
      if (!withinSize(offset, count, size)) return kOutOfBounds;
      if (count) std::memcpy(static_cast<unsigned char*>(memory) + offset, buffer, count);
      return Com::kOk;
    }
    default:
      return Com::kOk;
  }
}

}  // namespace AudioData
