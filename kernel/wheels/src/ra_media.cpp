/*
 * Gives a named medium its file operations through the JIF file calls, on top of a base that holds
 * only the name. The handle is the state these operations share, and JIF_INVALID_FILE in it means
 * closed. A transfer succeeds only when the full byte count moved; otherwise it is logged, an
 * error is raised and the caller's done is left unwritten. Reads and writes need an earlier open,
 * and on a closed medium they take the same failure path.
 */
#include "jkwheels/ra_media.h"

#include <stdint.h>

#include "jutils/log.h"
#include "jutils/result.h"

namespace {

const char kSourceFile[] = "kernel/wheels/ramedia";
const unsigned int kNoPosition = 0xFFFFFFFFu;
const unsigned int kCannotOpen = 0x8004070Bu;
const unsigned int kGenericFailure = 0x80000000u;
const unsigned int kFileReadError = 0x80040002u;
const unsigned int kFileWriteError = 0x80040003u;

#define LOG_MEDIA_ERROR(...) \
  Utils::Log::theLog()->print(Utils::MessageClass::Error, "database", -3, kSourceFile, __LINE__, __VA_ARGS__)

bool isWholeCount(int32_t transferred, unsigned int count) {
  // The sign is tested before the cast, since -1 would turn into 4294967295 and equal a count of
  // that size.
  return transferred >= 0 && static_cast<unsigned int>(transferred) == count;
}

}  // namespace

Media::Media() {}

Media::Media(const String& name) : name_(name) {}

Media::Media(const Media& other) : name_(other.name_) {}

Media& Media::operator=(const Media& other) {
  name_ = other.name_;
  return *this;
}

Media::~Media() {}

// The base has no file to measure, so it answers with the no-position value and not with 0, which
// would look like an empty medium.
unsigned int Media::size() { return kNoPosition; }

RAMedia::RAMedia() : handle_(JIF_INVALID_FILE) {}

RAMedia::RAMedia(const String& name) : Media(name) { init(); }

RAMedia::RAMedia(const RAMedia& other) : Media(other), handle_(other.handle_) {}

RAMedia& RAMedia::operator=(const RAMedia& other) {
  Media::operator=(other);
  handle_ = other.handle_;
  return *this;
}

// The qualified name fixes the call to this class's close; any derived part is already destroyed
// at this point.
RAMedia::~RAMedia() { RAMedia::close(); }

bool RAMedia::isOpen() const { return handle_ != JIF_INVALID_FILE; }

unsigned int RAMedia::open(unsigned int flags, unsigned int mode) {
  // The old handle is closed first, because the next line overwrites it.
  if (isOpen()) close();
  handle_ = JIF_Open(name(), static_cast<int>(flags), mode);
  if (handle_ == JIF_INVALID_FILE) {
    LOG_MEDIA_ERROR("failed to open \"%s\", cannot find or access it", static_cast<const char*>(name()));
    return Utils::raiseError(kCannotOpen);
  }
  return 0;
}

unsigned int RAMedia::close() {
  if (!isOpen()) return 0;
  if (JIF_Close(handle_) != 0) {
    LOG_MEDIA_ERROR("Close %s, failed", static_cast<const char*>(name()));
    // The handle is kept when closing fails, so the medium still counts as open.
    return Utils::raiseError(kGenericFailure);
  }
  handle_ = JIF_INVALID_FILE;
  return 0;
}

unsigned int RAMedia::read(void* buffer, unsigned int count, unsigned int& done) {
  if (isOpen() && isWholeCount(JIF_Read(handle_, buffer, static_cast<int32_t>(count)), count)) {
    done = count;
    return 0;
  }
  LOG_MEDIA_ERROR("Read %s, of %d bytes failed.", static_cast<const char*>(name()), static_cast<int>(count));
  return Utils::raiseError(kFileReadError);
}

unsigned int RAMedia::write(const void* buffer, unsigned int count, unsigned int& done) {
  if (isOpen() && isWholeCount(JIF_Write(handle_, buffer, static_cast<int32_t>(count)), count)) {
    done = count;
    return 0;
  }
  LOG_MEDIA_ERROR("Write to %s, of %d bytes failed.", static_cast<const char*>(name()), static_cast<int>(count));
  return Utils::raiseError(kFileWriteError);
}

unsigned int RAMedia::size() {
  if (!isOpen()) return 0;
  // The size is the offset reached by seeking to the end. The second seek returns to the start,
  // not to the former position, so a sequential reader must seek again after asking for the size.
  const int32_t end = JIF_LSeek(handle_, 0, 2);
  JIF_LSeek(handle_, 0, 0);
  return static_cast<unsigned int>(end);
}

unsigned int RAMedia::seek(unsigned int position) {
  // A closed medium yields -1 like a failed seek, so both are reported in one place.
  const int32_t reached = isOpen() ? JIF_LSeek(handle_, static_cast<int32_t>(position), 0) : -1;
  if (reached == -1) {
    LOG_MEDIA_ERROR("Seek in %s, to %d, failed", static_cast<const char*>(name()), static_cast<int>(position));
    return kNoPosition;
  }
  return static_cast<unsigned int>(reached);
}

unsigned int RAMedia::readAt(unsigned int position, void* buffer, unsigned int count, unsigned int& done) {
  // A closed medium fails where it would be positioned.
  if (!isOpen() && seek(position) == kNoPosition) return Utils::raiseError(kFileReadError);
  // An open medium is not positioned beforehand; the position travels with the read itself.
  if (isWholeCount(JIF_ReadAt(handle_, position, buffer, static_cast<int32_t>(count)), count)) {
    done = count;
    return 0;
  }
  LOG_MEDIA_ERROR("Read %s, of %d bytes failed.", static_cast<const char*>(name()), static_cast<int>(count));
  return Utils::raiseError(kFileReadError);
}

unsigned int RAMedia::writeAt(unsigned int position, const void* buffer, unsigned int count, unsigned int& done) {
  // A closed medium fails where it would be positioned, as readAt does.
  if (!isOpen() && seek(position) == kNoPosition) return Utils::raiseError(kFileWriteError);
  if (isWholeCount(JIF_WriteAt(handle_, position, buffer, static_cast<int32_t>(count)), count)) {
    done = count;
    return 0;
  }
  LOG_MEDIA_ERROR("Write to %s, of %d bytes failed.", static_cast<const char*>(name()), static_cast<int>(count));
  return Utils::raiseError(kFileWriteError);
}

bool RAMedia::exists() const {
  // The probe uses its own handle and leaves handle_ alone. A file that exists but cannot be
  // opened this way counts as absent.
  JIF_FileHandle* const probe = JIF_Open(name(), 1, 0);
  if (probe == JIF_INVALID_FILE) return false;
  JIF_Close(probe);
  return true;
}
