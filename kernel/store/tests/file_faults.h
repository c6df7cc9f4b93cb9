// A fault-injecting stand-in for the disk under the file layer, for tests: while it lives it records every
// write (position and bytes) and every flush in the order they happen, and can fail the nth write, cut it
// short, stop every write from some point on, fail every write once some flush is made, fail the nth flush,
// or leave out the last byte of the writes at one position. Images of the file as a crash would leave it are
// rebuilt from the record.
#pragma once

#include <stdint.h>

#include <random>
#include <string>
#include <vector>

#include "jsys/file_test_hooks.h"

namespace FileFaults {

struct Event {
  bool isFlush;
  uint32_t offset;
  // The bytes the caller asked to write (all of them, even when the write was cut or failed).
  std::string bytes;
};

class Disk {
 public:
  Disk() {
    JIF_SetWriteHook(&Disk::onWrite, this);
    JIF_SetFlushHook(&Disk::onFlush, this);
  }
  ~Disk() {
    JIF_SetWriteHook(nullptr, nullptr);
    JIF_SetFlushHook(nullptr, nullptr);
  }
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  // Writes and flushes are counted from 1 from the disk's start.
  void failWrite(uint32_t nth) { failWrite_ = nth; }
  void cutWrite(uint32_t nth, int32_t keep) {
    cutWrite_ = nth;
    cutKeep_ = keep;
  }
  // From the nth write on, nothing is written (each write reports 0 bytes), as if the process had died.
  void stopWritesFrom(uint32_t nth) { stopFrom_ = nth; }
  void failFlush(uint32_t nth) { failFlush_ = nth; }
  // Every write at `offset` writes all its bytes but the last, as on a disk that fills just there.
  void missLastByteAt(uint32_t offset) {
    missLastAt_ = offset;
    missingLast_ = true;
  }
  // Once the nth flush is made, every write fails, as on a disk that is full.
  void failWritesAfterFlush(uint32_t nth) { failAfterFlush_ = nth; }
  uint32_t failedWrites() const { return failed_; }

  const std::vector<Event>& events() const { return events_; }
  uint32_t writeCount() const { return writes_; }
  uint32_t flushCount() const { return flushes_; }
  // The writes only, in order.
  std::vector<Event> writes() const {
    std::vector<Event> list;
    for (const Event& event : events_) {
      if (!event.isFlush) list.push_back(event);
    }
    return list;
  }

 private:
  static int32_t onWrite(void* data, JIF_FileHandle*, uint32_t offset, const void* buffer, int32_t count) {
    Disk* const self = static_cast<Disk*>(data);
    const std::string bytes(static_cast<const char*>(buffer), static_cast<size_t>(count));
    self->events_.push_back({false, offset, bytes});
    const uint32_t nth = ++self->writes_;
    if (nth == self->failWrite_ || (self->failAfterFlush_ != 0 && self->flushes_ >= self->failAfterFlush_)) {
      ++self->failed_;
      return -1;
    }
    if (self->stopFrom_ != 0 && nth >= self->stopFrom_) return 0;
    if (nth == self->cutWrite_) return self->cutKeep_ < count ? self->cutKeep_ : count;
    if (self->missingLast_ && offset == self->missLastAt_) return count - 1;
    return count;
  }
  static int32_t onFlush(void* data, JIF_FileHandle*) {
    Disk* const self = static_cast<Disk*>(data);
    self->events_.push_back({true, 0, std::string()});
    return ++self->flushes_ == self->failFlush_ ? -1 : 0;
  }

  std::vector<Event> events_;
  uint32_t writes_ = 0;
  uint32_t flushes_ = 0;
  uint32_t failWrite_ = 0;
  uint32_t cutWrite_ = 0;
  int32_t cutKeep_ = 0;
  uint32_t stopFrom_ = 0;
  uint32_t failFlush_ = 0;
  uint32_t failAfterFlush_ = 0;
  uint32_t missLastAt_ = 0;
  bool missingLast_ = false;
  uint32_t failed_ = 0;
};

// Puts `bytes` at `offset` of `image`, growing it with zeros as a file grows.
inline void applyWrite(std::string& image, uint32_t offset, const std::string& bytes) {
  if (image.size() < offset + bytes.size()) image.resize(offset + bytes.size(), '\0');
  image.replace(offset, bytes.size(), bytes);
}

// The file after the first `count` writes of `writes`, starting from `base`.
inline std::string imageAfter(const std::string& base, const std::vector<Event>& writes, size_t count) {
  std::string image = base;
  for (size_t i = 0; i < count && i < writes.size(); ++i) applyWrite(image, writes[i].offset, writes[i].bytes);
  return image;
}

// Puts only the 512-byte sectors of the write that `keepSector` picks (sectors counted from the sector that
// holds the write's first byte, by file position).
template <class Pick>
void applySectors(std::string& image, const Event& write, Pick keepSector) {
  const uint32_t sector = 512;
  const uint32_t end = write.offset + static_cast<uint32_t>(write.bytes.size());
  uint32_t index = 0;
  for (uint32_t start = write.offset; start < end; ++index) {
    const uint32_t next = (start / sector + 1) * sector;
    const uint32_t stop = next < end ? next : end;
    if (keepSector(index)) applyWrite(image, start, write.bytes.substr(start - write.offset, stop - start));
    start = stop;
  }
}

// Where the saves of a recorded session lie in its writes: save s (from 1) began after start[s] writes and
// had returned after end[s].
struct Saves {
  std::vector<size_t> start{0};
  std::vector<size_t> end{0};

  size_t count() const { return end.size() - 1; }
  // The saves complete in an image that holds the first `cut` writes whole.
  size_t completedBy(size_t cut) const {
    size_t done = 0;
    while (done < count() && end[done + 1] <= cut) ++done;
    return done;
  }
  // Whether save s had begun writing in such an image (`inFlight`: write `cut` is partly there too).
  bool begun(size_t s, size_t cut, bool inFlight) const {
    return s <= count() && start[s] < cut + (inFlight ? 1 : 0);
  }
};

// Calls check(image, cut, inFlight, label) for every file a crash could leave after the recorded events,
// starting from an empty file: the first `cut` writes for every cut; the next write torn to its first 512 and
// 4096 bytes and to three random subsets of its sectors; and the writes since the last flush kept in two
// random subsets, as a disk that reorders what it was not told to sync may keep them. The random choices use
// a fixed seed. Returns the number of images.
template <class Check>
size_t forEachCrashImage(const std::vector<Event>& events, Check check) {
  std::vector<Event> writes;
  std::vector<size_t> synced;
  for (const Event& event : events) {
    if (event.isFlush) {
      synced.push_back(writes.size());
    } else {
      writes.push_back(event);
    }
  }
  std::mt19937 random(20261215);
  size_t images = 0;
  std::string image;
  for (size_t cut = 0;; ++cut) {
    ++images;
    check(image, cut, false, "prefix " + std::to_string(cut));
    if (cut == writes.size()) return images;
    const Event& write = writes[cut];
    const std::string at = "write " + std::to_string(cut);
    for (size_t keep : {size_t{512}, size_t{4096}}) {
      if (write.bytes.size() <= keep) continue;
      std::string torn = image;
      applyWrite(torn, write.offset, write.bytes.substr(0, keep));
      ++images;
      check(torn, cut, true, at + " cut to " + std::to_string(keep));
    }
    const size_t sectors = (write.offset % 512 + write.bytes.size() + 511) / 512;
    for (int sample = 0; sectors > 1 && sample < 3; ++sample) {
      std::string torn = image;
      applySectors(torn, write, [&](uint32_t) { return random() % 2 == 0; });
      ++images;
      check(torn, cut, true, at + " in some sectors");
    }
    size_t lastSync = 0;
    for (size_t point : synced) {
      if (point <= cut) lastSync = point;
    }
    for (int sample = 0; cut > lastSync && sample < 2; ++sample) {
      std::string lossy = imageAfter(std::string(), writes, lastSync);
      for (size_t i = lastSync; i <= cut; ++i) {
        if (random() % 2 == 0) applyWrite(lossy, writes[i].offset, writes[i].bytes);
      }
      ++images;
      check(lossy, cut, true, "writes " + std::to_string(lastSync) + " to " + at + " in part");
    }
    applyWrite(image, write.offset, write.bytes);
  }
}

}  // namespace FileFaults
