#include "jkstore/volume.h"

#include <algorithm>
#include <atomic>

#include "jkstore/key.h"
#include "jkstore/oid_info.h"
#include "jkstore/reference_resolver.h"
#include "jkstore/volume_walker.h"
#include "jsys/file.h"
#include "jutils/log.h"
#include "jutils/result.h"

template class StreamableOrderedVector<VolumeRootEntry>;

namespace {

const char kSourceFile[] = "kernel/store/volume";
const unsigned int kGenericFailure = 0x80000000u;
const unsigned int kFileReadError = 0x80040002u;
const unsigned int kFileWriteError = 0x80040003u;
const unsigned int kCannotOpen = 0x8004070Bu;
// The word of the header's head that counts the saves (the reserved word of other heads).
const uint32_t kGenerationOffset = 8;
// Elements end at or below the largest position a file can reach.
const uint64_t kLargestEnd = 0xFFFFFFFFu;
// The most bytes that buffered writes gather before they go to the file.
const size_t kWriteBufferLimit = 1u << 20;
// From this size on a payload is written straight from its stream: its element's head goes on its own, ahead
// of it, instead of being put in front of its bytes, which moves them all, and it is never gathered with other
// writes, which copies it once more.
const unsigned int kLargePayload = 1u << 16;
// Files of up to twice the read cache's size are read in blocks of a sixteenth of it, so that the loads of a
// small volume cost a few large reads instead of one read each.
const uint32_t kImageBlock = 1u << 17;

uint32_t largestImage() { return 2 * JIF_FileCacheSize(); }

#define LOG_VOLUME_ERROR(...) \
  Utils::Log::theLog()->print(Utils::MessageClass::Error, "database", -3, kSourceFile, __LINE__, __VA_ARGS__)
#define LOG_VOLUME_INFO(...) \
  Utils::Log::theLog()->print(Utils::MessageClass::Info, "database", -1, kSourceFile, __LINE__, __VA_ARGS__)

bool overlaps(uint32_t start, uint32_t length, uint32_t otherStart, uint32_t otherLength) {
  return uint64_t{start} < uint64_t{otherStart} + otherLength && uint64_t{otherStart} < uint64_t{start} + length;
}

std::atomic<unsigned int> failedReads{0};

bool hasMark(uint32_t type) { return (type & Volume::kElementMark) == Volume::kElementMark; }

uint32_t swapBytes(uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
}

void addAll(SIntervalSet<unsigned int>& set, const SIntervalSet<unsigned int>& more) {
  for (auto node = more.head(); node; node = node->next) set.add(node->start, node->end);
}

// Every free interval lies between the header area and the end of data.
bool freeSetFits(const SIntervalSet<unsigned int>& set, uint32_t limit) {
  for (auto node = set.head(); node; node = node->next) {
    if (node->start < Volume::kHeaderAreaSize || node->end > limit) return false;
  }
  return true;
}

}  // namespace

Volume::Volume() : media_() { init(); }

Volume::Volume(const String& name) : media_(name) { init(); }

Volume::~Volume() { media_.close(); }

void Volume::init() {
  pLimit_ = kHeaderAreaSize;
  rootTableChanged_ = false;
  storeAccess_ = 4;
  storeMode_ = 1;
  wrongEndian_ = false;
  appendStrategy_ = false;
  retainChangedObjects_ = true;
  allowClumps_ = true;
  syncFlushes_ = true;
  changedSinceCommit_ = true;
  bufferingWrites_ = false;
  bufferStart_ = 0;
  pendingWriteFailure_ = 0;
  knownLength_ = 0;
  generation_ = 0;
  overtaken_ = false;
}

bool Volume::isOpen() const { return media_.isOpen(); }

bool Volume::exists() const { return media_.exists(); }

void Volume::readOnly(bool on) {
  if (on) storeAccess_ = 0;
}

unsigned int Volume::internalFreeSpace() const { return freeSpace_.total(); }

unsigned int Volume::open() {
  if (media_.isOpen()) return 0;
  // Access 1 reads an existing file: such a volume is read only.
  if (storeAccess_ == 1) storeAccess_ = 0;
  unsigned int access = storeAccess_ != 0 ? storeAccess_ : 1;
  const bool existed = media_.exists();
  bool fellBack = false;
  if (storeAccess_ != 0 && existed && media_.open(access, storeMode_) != 0) {
    // One program writes a volume: its changes would never reach the file through a read-only fallback.
    if (JIF_WriterHolds(name()) != 0) {
      LOG_VOLUME_ERROR("Volume %s is being written by another program: it cannot be opened for writing",
                       static_cast<const char*>(name()));
      return Utils::raiseError(kCannotOpen);
    }
    LOG_VOLUME_INFO("Opening volume %s only read only", static_cast<const char*>(name()));
    storeAccess_ = 0;
    fellBack = true;
    access = 1;
  }
  unsigned int result = 0;
  if (!media_.isOpen()) {
    result = media_.open(access, storeMode_);
    if (result != 0) return result;
  }
  startEmpty();
  knownLength_ = media_.size();
  // Access 2 has emptied an existing file: it starts as a new volume, as does a file whose first save never
  // committed. The header area is the first thing read, and read from the file itself: another program may
  // commit a save at any time, and a block that the read buffer took in before the save count was read could
  // hold an older save than the one the count names.
  if (existed && access != 2) {
    std::vector<char> area;
    const bool read = readHeaderArea(area);
    if (!read || holdsACommit(area)) {
      const unsigned int built = buildSelf(area);
      if (built != 0) {
        forgetFailedOpen();
        return built;
      }
    }
  }
  return fellBack ? kOpenedReadOnly : result;
}

bool Volume::readHeaderArea(std::vector<char>& area) {
  const uint32_t length = knownLength_ < kHeaderAreaSize ? knownLength_ : kHeaderAreaSize;
  area.resize(length);
  if (length == 0) return true;
  const int32_t got = JIF_ReadDirect(media_.fileHandle(), 0, area.data(), static_cast<int32_t>(length));
  if (got == static_cast<int32_t>(length)) return true;
  area.clear();
  return false;
}

bool Volume::holdsACommit(const std::vector<char>& area) {
  // Every header write puts the element mark in the first bytes of the file; before the first one, nothing
  // is written to the header area.
  return std::any_of(area.begin(), area.end(), [](char byte) { return byte != 0; });
}

void Volume::startEmpty() {
  head_ = VolumeHeader();
  freeSpace_.clear();
  rootTable_.clear();
  pLimit_ = kHeaderAreaSize;
  allowClumps_ = true;
  held_.clear();
  pendingDead_.clear();
  uncommitted_.clear();
  changedSinceCommit_ = true;
  pendingWriteFailure_ = 0;
  generation_ = 0;
  overtaken_ = false;
}

void Volume::forgetFailedOpen() {
  dropImage();
  imageBarred_ = false;
  media_.close();
  startEmpty();
}

unsigned int Volume::close() {
  dropImage();
  imageBarred_ = false;
  writeBuffer_.clear();
  readStreams_.clear();
  return media_.close();
}

unsigned int Volume::flush() {
  if (!media_.isOpen() || storeAccess_ == 0) return 0;
  const unsigned int drained = drainWrites();
  if (drained != 0 && pendingWriteFailure_ == 0) pendingWriteFailure_ = drained;
  const unsigned int earlier = pendingWriteFailure_;
  pendingWriteFailure_ = 0;
  if (earlier != 0) {
    // A header written now would commit a save that lacks the element: the last save stays in force.
    LOG_VOLUME_ERROR("Volume %s is not saved: an element of the save could not be written",
                     static_cast<const char*>(name()));
    return Utils::raiseError(earlier);
  }
  const unsigned int result = emitSelf();
  // The root table and info that a failed flush wrote are written again by the next one.
  pendingWriteFailure_ = 0;
  return result;
}

void Volume::elementNotWritten(unsigned int failure) {
  if (pendingWriteFailure_ == 0) pendingWriteFailure_ = failure;
}

bool Volume::allowVersion() {
  if (head_.versionMajor() == 0 && head_.versionMinor() == VolumeHeader::kVersionMinor) return true;
  allowClumps_ = false;
  return head_.versionMajor() == 0 && head_.versionMinor() == 904;
}

unsigned int Volume::buildHead() {
  std::vector<char> area;
  uint32_t payloadLength = 0;
  readHeaderArea(area);
  return readHeader(area, payloadLength);
}

unsigned int Volume::readHeader(const std::vector<char>& area, uint32_t& payloadLength) {
  payloadLength = 0;
  if (area.size() < kHeaderAreaSize) {
    LOG_VOLUME_ERROR("Read %s, of %d bytes failed.", static_cast<const char*>(name()),
                     static_cast<int>(kHeaderAreaSize - kHeadSize));
    return Utils::raiseError(kFileReadError);
  }
  DStream data;
  const uint32_t length = kHeaderAreaSize - kHeadSize;
  std::copy(area.begin() + kHeadSize, area.end(), data.bufferToFill(length));
  const unsigned int result = data.get(head_);
  if (result == 0 && head_.magic() == VolumeHeader::kMagic) wrongEndian_ = false;
  payloadLength = data.pos();
  return result;
}

bool Volume::headerCrcMatches(const std::vector<char>& area, uint32_t payloadLength) {
  if (area.size() < uint64_t{kHeadSize} + payloadLength) return false;
  DStream payload;
  std::copy(area.begin() + kHeadSize, area.begin() + kHeadSize + payloadLength, payload.bufferToFill(payloadLength));
  return wordAt(area, 12) == payload.crc32();
}

uint32_t Volume::wordAt(const std::vector<char>& area, uint32_t offset) {
  uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(area[offset + i]);
  return word;
}

bool Volume::headerBeingWritten(const std::vector<char>& area) {
  std::vector<char> again;
  return storeAccess_ == 0 && readHeaderArea(again) && again != area;
}

bool Volume::newerSaveInForce() {
  if (overtaken_) return true;
  if (storeAccess_ != 0 || !media_.isOpen()) return false;
  uint32_t generation = 0;
  if (!readGeneration(generation)) return true;
  if (generation == generation_) return false;
  noteOvertaken();
  return true;
}

void Volume::noteOvertaken() {
  // The save this volume read is never in force again: said once, and every later read refused at once.
  overtaken_ = true;
  LOG_VOLUME_ERROR("Volume %s was saved by another program since it was opened: open it again to read the newest save",
                   static_cast<const char*>(name()));
}

unsigned int Volume::buildSelf(const std::vector<char>& area) {
  const char* const volumeName = name();
  uint32_t headerLength = 0;
  // The save count and the header come from one read: the count names the save of this very header.
  generation_ = area.size() >= kGenerationOffset + 4 ? wordAt(area, kGenerationOffset) : 0;
  if (readHeader(area, headerLength) != 0) {
    LOG_VOLUME_ERROR("Failed to open database \"%s\", invalid format", volumeName);
    return Utils::raiseError(kFileCorrupt);
  }
  if (head_.magic() != VolumeHeader::kMagic) {
    LOG_VOLUME_ERROR("Failed to open database \"%s\", invalid magic header.", volumeName);
    return Utils::raiseError(kFileCorrupt);
  }
  if (!allowVersion() || head_.infoPos() == 0 || head_.infoSize() == 0) {
    if (head_.versionMajor() != VolumeHeader::kVersionMajor ||
        head_.versionMinor() != VolumeHeader::kVersionMinor) {
      LOG_VOLUME_ERROR("Failed to open database \"%s\", version is %d.%03d, expecting %d.%03d.", volumeName,
                       static_cast<int>(head_.versionMajor()), static_cast<int>(head_.versionMinor()),
                       static_cast<int>(VolumeHeader::kVersionMajor), static_cast<int>(VolumeHeader::kVersionMinor));
    } else {
      LOG_VOLUME_ERROR("Failed to open database \"%s\", corrupt header", volumeName);
    }
    return Utils::raiseError(kFileCorrupt);
  }
  // The header is the commit of a save: one torn by a crash names nothing that can be trusted. One that
  // another program was writing while it was read is sound on the file.
  if (!headerCrcMatches(area, headerLength)) {
    if (headerBeingWritten(area)) {
      LOG_VOLUME_ERROR("Volume %s was being saved by another program while it was opened: "
                       "open it again to read the newest save",
                       volumeName);
      return Utils::raiseError(kFileReadError);
    }
    LOG_VOLUME_ERROR("Failed to open database \"%s\", corrupt header", volumeName);
    return Utils::raiseError(kFileCorrupt);
  }
  changedSinceCommit_ = false;
  DStream data;
  unsigned int result = getElement(data, head_.infoPos(), head_.infoSize());
  // A read refused because a newer save is in force says nothing about the file's soundness.
  if (result != 0 && newerSaveInForce()) return Utils::recordError(kFileReadError);
  uint32_t limit = 0;
  if (result == 0 && !data.eof()) {
    result = data.get(limit);
    if (result == 0) result = freeSpace_.unpack(data);
    if (result == 0 && (limit < kHeaderAreaSize || !freeSetFits(freeSpace_, limit))) result = kFileCorrupt;
  }
  if (result == 0 && limit != 0) {
    pLimit_ = limit;
    holdOpenedInfo();
  } else {
    // The info element only records the free space: a missing or damaged one is rebuilt from the elements.
    recover();
  }
  if (head_.rootTablePos() != 0) {
    data.reset();
    result = getElement(data, head_.rootTablePos(), head_.rootTableSize());
    if (result == 0 && data.eof()) result = kGenericFailure;
    if (result == 0) result = data.get(rootTable_);
    if (result != 0 && newerSaveInForce()) return Utils::recordError(kFileReadError);
    if (result != 0) {
      LOG_VOLUME_ERROR("Failed to open database \"%s\", corrupt source", volumeName);
      return Utils::raiseError(kFileCorrupt);
    }
  }
  keepNamedElements();
  // What was read, the free space rebuilt by a walk included, belongs to the save of the header only while
  // that save is in force.
  return checkSaveInForce();
}

void Volume::holdOpenedInfo() {
  const uint32_t headPos = head_.infoPos() - kHeadSize;
  DStream head;
  if (getElementRaw(head, headPos, kHeadSize) != 0) return;
  const uint32_t type = head.getInt();
  const uint32_t length = head.getInt();
  const uint64_t end = uint64_t{headPos} + length;
  if (!hasMark(type) || length < kHeadSize || end > knownLength_) return;
  // The info records the state from before it was given space: its own space is free or past the end of data.
  if (headPos >= pLimit_) {
    freeSpace(pLimit_, headPos - pLimit_);
    pLimit_ = static_cast<uint32_t>(end);
  } else if (freeSpace_.contains(headPos, static_cast<uint32_t>(end))) {
    takeFromFreeSet(headPos, static_cast<uint32_t>(end));
  } else {
    return;
  }
  hold({headPos, length, type});
}

unsigned int Volume::allocSpace(unsigned int& size) {
  const uint64_t need = uint64_t{size} + kHeadSize;
  const auto node = appendStrategy_ || need > kLargestEnd ? nullptr : freeSpace_.firstFit(static_cast<uint32_t>(need));
  if (node) {
    const uint32_t length = node->end - node->start;
    const uint32_t start = node->start;
    const uint32_t taken = length - need < kSmallestRemainder ? length : static_cast<uint32_t>(need);
    takeFromFreeSet(start, start + taken);
    uncommitted_.add(start, start + taken);
    size = taken;
    return start;
  }
  if (pLimit_ + need > kLargestEnd) {
    LOG_VOLUME_ERROR("Volume %s is full: an element of %u bytes would take it to 4 GiB",
                     static_cast<const char*>(name()), size);
    return 0;
  }
  const uint32_t start = pLimit_;
  pLimit_ += static_cast<uint32_t>(need);
  size = static_cast<uint32_t>(need);
  uncommitted_.add(start, pLimit_);
  return start;
}

void Volume::takeFromFreeSet(unsigned int start, unsigned int end) { freeSpace_.remove(start, end); }

void Volume::freeSpace(unsigned int pos, unsigned int size) { freeSpace_.add(pos, pos + size); }

bool Volume::readSoundHead(unsigned int headPos, uint32_t& type, uint32_t& size) {
  DStream head;
  if (headPos < kHeaderAreaSize || getElementRaw(head, headPos, kHeadSize) != 0) return false;
  type = head.getInt();
  size = head.getInt();
  return hasMark(type) && size >= kHeadSize && uint64_t{headPos} + size <= pLimit_;
}

unsigned int Volume::freeElement(unsigned int headPos) {
  uint32_t type = 0;
  uint32_t size = 0;
  if (!readSoundHead(headPos, type, size)) {
    LOG_VOLUME_ERROR("Volume %s keeps the element at %u: its head is not sound", static_cast<const char*>(name()),
                     headPos);
    return 0;
  }
  retire({headPos, size, type});
  return type;
}

void Volume::retire(const Placed& element) {
  changedSinceCommit_ = true;
  if (writtenSinceCommit(element.head, element.length)) {
    freeSpace(element.head, element.length);
    markDead(element.head, element.type);
    return;
  }
  hold(element);
}

void Volume::hold(const Placed& element) {
  held_.add(element.head, element.head + element.length);
  pendingDead_.push_back(element);
}

bool Volume::writtenSinceCommit(unsigned int head, unsigned int length) const {
  return uncommitted_.contains(head, head + length);
}

void Volume::deadMark(unsigned int type, unsigned char (&bytes)[4]) const {
  uint32_t word = type | kDeadBit;
  if (wrongEndian_) word = swapBytes(word);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
}

void Volume::markDead(unsigned int headPos, unsigned int type) {
  unsigned char bytes[4];
  deadMark(type, bytes);
  if (writeBytes(headPos, bytes, 4) != 0) {
    if (pendingWriteFailure_ == 0) pendingWriteFailure_ = kFileWriteError;
    return;
  }
  noteWritten(headPos, 4);
}

void Volume::markDeadAfterCommit(unsigned int headPos, unsigned int type) {
  unsigned char bytes[4];
  deadMark(type, bytes);
  // Written at once, past the gathered writes: the save is committed whatever becomes of the mark, which
  // only tells a recovery walk that the space is free.
  if (JIF_WriteAt(media_.fileHandle(), headPos, bytes, 4) == 4) {
    noteWritten(headPos, 4);
    return;
  }
  LOG_VOLUME_ERROR("Volume %s is saved, but the dead mark of the element at %u could not be written",
                   static_cast<const char*>(name()), headPos);
}

unsigned int Volume::putElementAt(DStream& data, unsigned int headPos, unsigned int size, unsigned int kind) {
  return writeElement(data, headPos, size, kind, 0);
}

unsigned int Volume::writeElement(DStream& data, unsigned int headPos, unsigned int size, unsigned int kind,
                                  uint32_t reserved) {
  const uint32_t words[4] = {kElementMark | kind, size, reserved, data.crc32()};
  char head[kHeadSize];
  for (int w = 0; w < 4; ++w) {
    for (int i = 0; i < 4; ++i) head[4 * w + i] = static_cast<char>(words[w] >> (8 * i));
  }
  const unsigned int payloadSize = data.size();
  unsigned int result = 0;
  if (payloadSize < kLargePayload) {
    data.insert(head, kHeadSize);
    result = writeBytes(headPos, data.data(), data.size());
  } else {
    result = writeBytes(headPos, head, kHeadSize);
    if (result == 0) result = writeBytes(headPos + kHeadSize, data.data(), payloadSize);
  }
  if (result != 0) {
    if (pendingWriteFailure_ == 0) pendingWriteFailure_ = result;
    return 0;
  }
  noteWritten(headPos, kHeadSize + payloadSize);
  return headPos + kHeadSize;
}

unsigned int Volume::writeBytes(uint32_t pos, const void* bytes, uint32_t count) {
  dropImage();
  imageBarred_ = true;
  const char* const from = static_cast<const char*>(bytes);
  const uint64_t bufferEnd = uint64_t{bufferStart_} + writeBuffer_.size();
  if (!writeBuffer_.empty() && pos >= bufferStart_ && pos + uint64_t{count} <= bufferEnd) {
    std::copy(from, from + count, writeBuffer_.begin() + (pos - bufferStart_));
    return 0;
  }
  const bool appends = !writeBuffer_.empty() && pos == bufferEnd;
  const bool gathers = bufferingWrites_ && count < kLargePayload;
  if (gathers && appends && writeBuffer_.size() + count <= kWriteBufferLimit) {
    writeBuffer_.insert(writeBuffer_.end(), from, from + count);
    return 0;
  }
  const unsigned int drained = drainWrites();
  if (drained != 0) return drained;
  if (gathers) {
    bufferStart_ = pos;
    writeBuffer_.assign(from, from + count);
    return 0;
  }
  unsigned int done = 0;
  return media_.writeAt(pos, bytes, count, done);
}

unsigned int Volume::drainWrites() {
  if (writeBuffer_.empty()) return 0;
  unsigned int done = 0;
  const unsigned int result =
      media_.writeAt(bufferStart_, writeBuffer_.data(), static_cast<uint32_t>(writeBuffer_.size()), done);
  // Bytes that did not reach the file stay here, ahead of every later write, until a drain succeeds.
  if (result == 0) writeBuffer_.clear();
  return result;
}

bool Volume::overlapsBufferedWrites(unsigned int pos, unsigned int length) const {
  return !writeBuffer_.empty() && overlaps(pos, length, bufferStart_, static_cast<uint32_t>(writeBuffer_.size()));
}

void Volume::bufferWrites(bool on) {
  bufferingWrites_ = on;
  // Bytes that cannot be written now stay ahead of every later write, and the next flush reports them.
  if (!on) drainWrites();
}

void Volume::noteWritten(unsigned int pos, unsigned int length) {
  changedSinceCommit_ = true;
  if (uint64_t{pos} + length > knownLength_) knownLength_ = pos + length;
}

void Volume::noteFullVolume() {
  if (pendingWriteFailure_ == 0) pendingWriteFailure_ = kFileWriteError;
  Utils::raiseError(kFileWriteError);
}

unsigned int Volume::putElement(DStream& data, unsigned int kind) {
  unsigned int length = data.size();
  const unsigned int headPos = allocSpace(length);
  if (headPos == 0) {
    noteFullVolume();
    return 0;
  }
  const unsigned int pos = putElementAt(data, headPos, length, kind);
  if (pos == 0) freeSpace(headPos, length);
  return pos;
}

unsigned int Volume::putRootElement(DStream& data, const String& name, unsigned int kind) {
  const unsigned int payloadSize = data.size();
  const unsigned int pos = putElement(data, kind | kRootBit);
  if (pos != 0) addRoot(VolumeRootEntry(name, pos, payloadSize));
  return pos;
}

unsigned int Volume::replaceElement(DStream& data, unsigned int pos, unsigned int kind) {
  Placed old = {pos != 0 ? pos - kHeadSize : 0, 0, 0};
  if (pos != 0 && !readSoundHead(old.head, old.type, old.length)) {
    LOG_VOLUME_ERROR("Volume %s keeps the element at %u: its head is not sound", static_cast<const char*>(name()),
                     old.head);
    old.type = 0;
  }
  // Space that no header on the file names may take the new copy; other old space waits for the commit.
  const bool freeNow = old.type != 0 && writtenSinceCommit(old.head, old.length);
  if (freeNow) freeSpace(old.head, old.length);
  unsigned int length = data.size();
  const unsigned int headPos = allocSpace(length);
  const unsigned int newPos = headPos != 0 ? putElementAt(data, headPos, length, kind) : 0;
  if (newPos == 0) {
    if (headPos == 0) {
      noteFullVolume();
    } else {
      freeSpace(headPos, length);
    }
    // The old element keeps its space: its owner still names it.
    if (freeNow) takeFromFreeSet(old.head, old.head + old.length);
    return 0;
  }
  if (old.type == 0) return newPos;
  if (!freeNow) {
    hold(old);
  } else if (!overlaps(headPos, length, old.head, 4)) {
    // A new copy that covers the old head has already overwritten it.
    markDead(old.head, old.type);
  }
  return newPos;
}

void Volume::destroyElement(unsigned int pos) {
  if (pos == 0) return;
  const unsigned int headPos = pos - kHeadSize;
  const uint32_t type = freeElement(headPos);
  if (type == 0) return;
  markDead(headPos, type);
  if ((type & kRootBit) == 0) return;
  for (uint32_t i = 0; i < rootTable_.count(); ++i) {
    if (rootTable_[i].pos() == pos) {
      rootTable_.removeAtOrdered(i);
      rootTableChanged_ = true;
      return;
    }
  }
}

// The stream's buffer is filled in place: one the stream alone holds is reused.
unsigned int Volume::getElementRaw(DStream& data, unsigned int pos, unsigned int length) {
  if (overlapsBufferedWrites(pos, length) && drainWrites() != 0) {
    data.reset();
    return Utils::raiseError(kFileReadError);
  }
  // A length read from a damaged file may be anything: what lies past the end is never asked for.
  if (uint64_t{pos} + length > knownLength_) knownLength_ = media_.size();
  if (uint64_t{pos} + length > knownLength_) {
    data.reset();
    LOG_VOLUME_ERROR("Read %s, of %d bytes failed.", static_cast<const char*>(name()), static_cast<int>(length));
    return Utils::raiseError(kFileReadError);
  }
  char* const bytes = data.bufferToFill(length);
  if (data.size() != length) {
    data.reset();
    return Utils::raiseError(kGenericFailure);
  }
  if (readFromImage(bytes, pos, length)) return 0;
  unsigned int done = 0;
  const unsigned int result =
      storeAccess_ == 0 && media_.isOpen() ? readInPlace(bytes, pos, length) : media_.readAt(pos, bytes, length, done);
  // Bytes a failed read left unset are never seen.
  if (result != 0) data.reset();
  return result;
}

// A read-only file is read by elements scattered over it: rounding each read out to the blocks of the read
// buffer would read and copy more than the element, so it is read where it lies, at its own size, unless a
// pre-read has brought it in already.
unsigned int Volume::readInPlace(char* bytes, unsigned int pos, unsigned int length) {
  JIF_FileHandle* const file = media_.fileHandle();
  const int32_t count = static_cast<int32_t>(length);
  if (length == 0 || JIF_ReadPreRead(file, pos, bytes, count) == count) return 0;
  if (JIF_ReadDirect(file, pos, bytes, count) == count) return 0;
  LOG_VOLUME_ERROR("Read %s, of %d bytes failed.", static_cast<const char*>(name()), count);
  return Utils::raiseError(kFileReadError);
}

void Volume::takeImage() {
  if (imageBarred_ || storeAccess_ == 0 || !writeBuffer_.empty() || !media_.isOpen()) return;
  imageBarred_ = true;
  const uint32_t length = media_.size();
  if (length == 0 || length > largestImage()) return;
  image_.resize(length);
  imageBlocks_.assign((length + kImageBlock - 1) / kImageBlock, false);
  knownLength_ = length;
}

void Volume::dropImage() {
  std::vector<char>().swap(image_);
  imageBlocks_.clear();
}

bool Volume::readFromImage(char* bytes, unsigned int pos, unsigned int length) {
  const uint64_t end = uint64_t{pos} + length;
  if (storeAccess_ == 0 || length == 0 || end > image_.size()) return false;
  for (uint32_t block = pos / kImageBlock; block <= (end - 1) / kImageBlock; ++block) {
    if (imageBlocks_[block]) continue;
    const uint32_t start = block * kImageBlock;
    const uint32_t count = std::min<uint32_t>(kImageBlock, static_cast<uint32_t>(image_.size()) - start);
    unsigned int done = 0;
    if (media_.readAt(start, image_.data() + start, count, done) != 0) {
      dropImage();
      return false;
    }
    imageBlocks_[block] = true;
  }
  std::copy(image_.data() + pos, image_.data() + end, bytes);
  return true;
}

DStream Volume::takeReadStream() {
  if (readStreams_.empty()) return DStream();
  const DStream stream = readStreams_.back();
  readStreams_.pop_back();
  return stream;
}

// Buffers of about an index node's size are kept: one made for a larger element goes with its load.
void Volume::keepReadStream(const DStream& stream) {
  constexpr size_t kMostKept = 4;
  constexpr unsigned int kLargestKept = 1u << 20;
  if (media_.isOpen() && readStreams_.size() < kMostKept && stream.size() <= kLargestKept) {
    readStreams_.push_back(stream);
  }
}

unsigned int Volume::getElement(DStream& data, unsigned int pos, unsigned int size) {
  if (pos < kHeadSize || uint64_t{size} + kHeadSize > kLargestEnd) {
    data.reset();
    LOG_VOLUME_ERROR("Corrupt file element position %u, size %u", pos, size);
    failedReads.fetch_add(1, std::memory_order_relaxed);
    return Utils::raiseError(kFileCorrupt);
  }
  // A writer never overwrites what the header on the file names before it commits a newer save: bytes read
  // while the save this volume read is still in force afterwards are that save's. Once a newer one is known
  // to be in force, nothing is read.
  unsigned int result = overtaken_ ? Utils::recordError(kFileReadError) : 0;
  if (result == 0) {
    takeImage();
    result = getElementRaw(data, pos - kHeadSize, size + kHeadSize);
    // The element lies where the save this volume read names it only while that save is still in force: bytes
    // read, or a read failed, once a newer save was committed are refused before they are looked at, not taken
    // for damage.
    const unsigned int superseded = checkSaveInForce();
    if (superseded != 0) {
      data.reset();
      return superseded;
    }
    if (result == 0) result = checkElement(data, size);
    if (result != 0) failedReads.fetch_add(1, std::memory_order_relaxed);
  }
  if (result != 0) data.reset();
  return result;
}

unsigned int Volume::failedElementReads() { return failedReads.load(std::memory_order_relaxed); }

unsigned int Volume::checkSaveInForce() {
  if (storeAccess_ != 0 || !media_.isOpen()) return 0;
  if (overtaken_) return Utils::recordError(kFileReadError);
  uint32_t generation = 0;
  if (!readGeneration(generation)) {
    LOG_VOLUME_ERROR("Volume %s: its header could not be read", static_cast<const char*>(name()));
    failedReads.fetch_add(1, std::memory_order_relaxed);
    return Utils::raiseError(kFileReadError);
  }
  if (generation == generation_) return 0;
  noteOvertaken();
  return Utils::recordError(kFileReadError);
}

bool Volume::readGeneration(uint32_t& generation) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  const int32_t got = JIF_ReadDirect(media_.fileHandle(), kGenerationOffset, bytes, 4);
  if (got != 4 && got != 0) return false;
  generation = 0;
  for (int i = 3; i >= 0; --i) generation = (generation << 8) | bytes[i];
  return true;
}

unsigned int Volume::checkElement(DStream& data, unsigned int size) {
  const uint32_t type = data.getInt();
  const uint32_t length = data.getInt();
  if (!hasMark(type)) {
    LOG_VOLUME_ERROR("Corrupt file element, invalid type %d", static_cast<int>(type));
    data.reset();
    return Utils::raiseError(kFileCorrupt);
  }
  if (length < kHeadSize || length - kHeadSize < size) {
    LOG_VOLUME_ERROR("Corrupt file element, expected %d not %d", static_cast<int>(size),
                     static_cast<int>(length - kHeadSize));
    data.reset();
    return Utils::raiseError(kFileCorrupt);
  }
  data.getInt();
  const uint32_t crc = data.getInt();
  if ((type & kEncryptedBit) != 0) {
    const unsigned int result = resolveEncryption(data);
    if (result != 0) return result;
  }
  if (data.crc32() != crc) {
    LOG_VOLUME_ERROR("Volume data CRC fail.");
    data.reset();
    return Utils::raiseError(kFileCorrupt);
  }
  return 0;
}

unsigned int Volume::resolveEncryption(DStream& data) {
  OID keyOID;
  unsigned int result = data.get(keyOID);
  if (result != 0) return result;
  JtReferenceResolver* const resolver = JtReferenceResolver::installed();
  const JtOIDRefBase record(resolver ? resolver->resolve(keyOID, nullptr) : nullptr);
  JtProtectorBase pin;
  if (record.valid()) record.info()->demand(pin);
  JtKey* const key = pin.valid() ? dynamic_cast<JtKey*>(*pin) : nullptr;
  if (!key) {
    LOG_VOLUME_ERROR("Missing key %s for encrypted object.", static_cast<const char*>(keyOID.asText()));
    return Utils::raiseError(kFileCorrupt);
  }
  return data.decrypt(key->keyVal());
}

int32_t Volume::findRoot(const String& name, int32_t& lower) const {
  int32_t low = -1;
  int32_t high = static_cast<int32_t>(rootTable_.count());
  while (high - low > 1) {
    const int32_t middle = low + (high - low) / 2;
    const String key = rootTable_[static_cast<uint32_t>(middle)].key();
    if (key == name) {
      lower = middle;
      return middle;
    }
    if (key <= name) {
      low = middle;
    } else {
      high = middle;
    }
  }
  lower = high;
  return -1;
}

void Volume::addRoot(const VolumeRootEntry& entry) {
  int32_t place = 0;
  findRoot(entry.key(), place);
  rootTable_.insert(entry, static_cast<uint32_t>(place));
  rootTableChanged_ = true;
}

unsigned int Volume::getRootPosition(const String& name, unsigned int& size) const {
  int32_t place = 0;
  const int32_t found = findRoot(name, place);
  if (found < 0) return 0;
  const VolumeRootEntry& entry = rootTable_[static_cast<uint32_t>(found)];
  size = entry.size();
  return entry.pos();
}

unsigned int Volume::getRootElement(DStream& data, const String& name) {
  unsigned int size = 0;
  const unsigned int pos = getRootPosition(name, size);
  if (pos == 0) return 0;
  return getElement(data, pos, size);
}

unsigned int Volume::replaceRootElement(DStream& data, const String& name, unsigned int kind) {
  int32_t place = 0;
  const int32_t found = findRoot(name, place);
  const unsigned int oldPos = found >= 0 ? rootTable_[static_cast<uint32_t>(found)].pos() : 0;
  const unsigned int payloadSize = data.size();
  const unsigned int pos = replaceElement(data, oldPos, kind | kRootBit);
  if (pos == 0) return 0;
  if (found >= 0) {
    VolumeRootEntry& entry = rootTable_[static_cast<uint32_t>(found)];
    entry.pos(pos);
    entry.size(payloadSize);
  } else {
    rootTable_.insert(VolumeRootEntry(name, pos, payloadSize), static_cast<uint32_t>(place));
  }
  rootTableChanged_ = true;
  return pos;
}

void Volume::recover() {
  LOG_VOLUME_INFO("Attempt to recover volume %s", static_cast<const char*>(name()));
  changedSinceCommit_ = true;
  freeSpace_.clear();
  VolumeWalker walker(*this);
  for (; walker.valid(); walker.next()) {
    if (walker.isFree()) freeSpace(walker.pos(), walker.vSize());
  }
  pLimit_ = walker.pLimit() > kHeaderAreaSize ? walker.pLimit() : kHeaderAreaSize;
  keepNamedElements();
}

void Volume::keepNamedElements() {
  // A damaged file may carry dead marks on elements that are still named.
  for (auto node = held_.head(); node; node = node->next) takeFromFreeSet(node->start, node->end);
  keepElement(head_.rootTablePos(), head_.rootTableSize());
  for (uint32_t i = 0; i < rootTable_.count(); ++i) keepElement(rootTable_[i].pos(), rootTable_[i].size());
}

void Volume::keepElement(unsigned int pos, unsigned int size) {
  if (pos < kHeadSize || pos - kHeadSize >= pLimit_) return;
  const uint64_t end = uint64_t{pos} + size;
  takeFromFreeSet(pos - kHeadSize, end < pLimit_ ? static_cast<uint32_t>(end) : pLimit_);
}

unsigned int Volume::placeFresh(DStream& data, unsigned int kind, Placed& placed, unsigned int& pos) {
  placed.length = data.size();
  placed.type = kElementMark | kind;
  placed.head = allocSpace(placed.length);
  if (placed.head == 0) return Utils::raiseError(kFileWriteError);
  pos = putElementAt(data, placed.head, placed.length, kind);
  if (pos != 0) return 0;
  freeSpace(placed.head, placed.length);
  placed.head = 0;
  return kFileWriteError;
}

unsigned int Volume::emitRootTable(VolumeHeader& header, Placed& root) {
  DStream data;
  unsigned int result = data.put(rootTable_);
  if (result != 0) return result;
  const unsigned int payloadSize = data.size();
  unsigned int pos = 0;
  result = placeFresh(data, kKindRootTable, root, pos);
  if (result != 0) return result;
  header.rootTablePos(pos);
  header.rootTableSize(payloadSize);
  return 0;
}

unsigned int Volume::emitInfo(VolumeHeader& header, const Placed& extra, Placed& info) {
  // What is free once the new header is in force: the free set, what is held for the commit and the
  // superseded root table.
  SIntervalSet<unsigned int> recorded(freeSpace_);
  addAll(recorded, held_);
  recorded.add(extra.head, extra.head + extra.length);
  DStream data;
  unsigned int result = data.put(static_cast<unsigned int>(pLimit_));
  if (result == 0) result = recorded.pack(data);
  if (result != 0) return result;
  const unsigned int payloadSize = data.size();
  unsigned int pos = 0;
  result = placeFresh(data, kKindInfo, info, pos);
  if (result != 0) return result;
  header.infoPos(pos);
  header.infoSize(payloadSize);
  return 0;
}

unsigned int Volume::emitHeader(const VolumeHeader& header) {
  DStream data;
  unsigned int result = data.put(header);
  if (result != 0) return result;
  const uint32_t words[4] = {kElementMark | kKindHeader, kHeaderAreaSize, generation_ + 1, data.crc32()};
  std::vector<char> bytes(kHeadSize);
  for (int w = 0; w < 4; ++w) {
    for (int i = 0; i < 4; ++i) bytes[4 * w + i] = static_cast<char>(words[w] >> (8 * i));
  }
  bytes.insert(bytes.end(), data.data(), data.data() + data.size());
  // The header goes to the file on its own, past the gathered writes, so that its failure is known as such.
  result = drainWrites();
  if (result != 0) return result;
  dropImage();
  imageBarred_ = true;
  unsigned int done = 0;
  result = media_.writeAt(0, bytes.data(), static_cast<uint32_t>(bytes.size()), done);
  if (result != 0 && holdsHeader(bytes)) {
    // A write reported failed may have put every byte there all the same (those it missed already held their
    // new values): the new header is in force once it is synced.
    LOG_VOLUME_INFO("Volume %s holds its new header though the write reported a failure",
                    static_cast<const char*>(name()));
    result = 0;
  }
  if (result != 0) return result;
  noteWritten(0, static_cast<unsigned int>(bytes.size()));
  return 0;
}

bool Volume::holdsHeader(const std::vector<char>& bytes) {
  std::vector<char> onFile(bytes.size());
  const int32_t got = JIF_ReadDirect(media_.fileHandle(), 0, onFile.data(), static_cast<int32_t>(onFile.size()));
  return got == static_cast<int32_t>(bytes.size()) && onFile == bytes;
}

unsigned int Volume::syncFile() {
  if (drainWrites() != 0) return Utils::raiseError(kFileWriteError);
  if (!syncFlushes_ || JIF_Flush(media_.fileHandle()) == 0) return 0;
  LOG_VOLUME_ERROR("Sync of %s to the disk failed", static_cast<const char*>(name()));
  return Utils::raiseError(kFileWriteError);
}

unsigned int Volume::emitSelf() {
  if (storeAccess_ == 0) return Utils::raiseError(kGenericFailure);
  // Nothing that the header on the file names is overwritten, freed or marked dead before the new header is
  // on the disk, and the new header reaches the disk only after everything it names.
  VolumeHeader header(head_);
  Placed oldRoot = {0, 0, 0};
  Placed root = {0, 0, 0};
  Placed info = {0, 0, 0};
  unsigned int result = 0;
  if (rootTableChanged_) {
    const unsigned int head = head_.rootTablePos() - kHeadSize;
    if (head_.rootTablePos() >= kHeadSize && readSoundHead(head, oldRoot.type, oldRoot.length)) oldRoot.head = head;
    result = emitRootTable(header, root);
    // A damaged file may have given the new table space that the old one still held.
    if (overlaps(oldRoot.head, oldRoot.length, root.head, root.length)) oldRoot = {0, 0, 0};
  }
  if (result == 0) result = emitInfo(header, oldRoot, info);
  if (overlaps(oldRoot.head, oldRoot.length, info.head, info.length)) oldRoot = {0, 0, 0};
  if (result == 0) result = syncFile();
  if (result != 0) {
    // The header on the file is still the old one, which names neither new element.
    if (root.head != 0) freeSpace(root.head, root.length);
    if (info.head != 0) freeSpace(info.head, info.length);
    return result;
  }
  result = emitHeader(header);
  if (result == 0) result = syncFile();
  if (result != 0) {
    // The header on the file may be the old one, the new one or a torn one: what either names is kept until a
    // later flush commits.
    if (root.head != 0) hold(root);
    hold(info);
    if (oldRoot.head != 0) hold(oldRoot);
    uncommitted_.clear();
    return result;
  }
  commit(header, oldRoot, info);
  return 0;
}

void Volume::commit(const VolumeHeader& header, const Placed& oldRoot, const Placed& info) {
  head_ = header;
  ++generation_;
  if (oldRoot.head != 0) hold(oldRoot);
  for (const Placed& element : pendingDead_) {
    // Space given out since then holds a new element, which a dead mark would damage.
    if (!writtenSinceCommit(element.head, 4)) markDeadAfterCommit(element.head, element.type);
  }
  pendingDead_.clear();
  addAll(freeSpace_, held_);
  held_.clear();
  uncommitted_.clear();
  // The new info records its own space as free; it is kept until the next header supersedes it.
  hold(info);
  changedSinceCommit_ = false;
}
