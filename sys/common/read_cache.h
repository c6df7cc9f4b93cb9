// The read cache of jsys: the buffer a file reads into, the ranges of a file kept in the cache arena, and the
// process-wide arena that pre-reads fill. All of it belongs to the host thread of the cooperative tasks.
#pragma once

#include <stdint.h>

namespace jsys {

constexpr uint32_t kReadCacheSize = 0x200000;
constexpr uint32_t kReadCacheAlignment = 4096;

// The owner of a read buffer. A reader takes the host before it reads into the buffer and gives it back after.
class ReadHost {
public:
  // Waits until the host's reads are free, running other tasks meanwhile, and takes them.
  virtual void acquire() = 0;
  virtual void release() = 0;

protected:
  ~ReadHost() = default;
};

// File data held in the arena: [offset, offset + length) of the file, at address.
struct CachedRange {
  CachedRange* next;
  uint32_t offset;
  uint32_t length;
  unsigned char* address;
};

// The cached ranges of one file, in the order they were added.
struct RangeList {
  CachedRange* head;
  CachedRange* tail;

  bool empty() const { return head == nullptr; }
  // A range that cannot be recorded for want of memory is simply not cached.
  void append(uint32_t offset, uint32_t length, unsigned char* address);
  // Removes the ranges whose data lie in [start, start + size).
  void removeWithin(const unsigned char* start, uint32_t size);
  void clear();
  // The first range that holds offset and has wanted bytes from it on; failing that, the last range that holds
  // offset. False when no range holds it.
  bool find(uint32_t offset, uint32_t wanted, const unsigned char** address, uint32_t* available) const;
};

struct ArenaBlock;

}  // namespace jsys

// The buffer of one file: private heap memory, or a block of the cache arena after a pre-read (shared).
struct JIF_ReadBuffer {
  // A read into the buffer is in flight.
  bool busy;
  bool shared;
  unsigned char* data;
  uint32_t size;
  // The file offset of the buffer's data and their length (-1 after a failed read).
  uint32_t offset;
  int32_t valid;
  jsys::RangeList ranges;
  jsys::ReadHost* host;
  // The arena block of a shared buffer.
  jsys::ArenaBlock* block;

  void init(jsys::ReadHost* owner);
  // Gives back the private memory, the arena blocks and the ranges.
  void destroy();
  // Makes the buffer private memory of that size, aligned to the arena's alignment; the memory is kept when it
  // is private and of that size already. False when out of memory.
  bool makePrivate(uint32_t newSize);
  // Makes the buffer a new arena block of that size, at most half the arena, whose read counts as in flight
  // until finishRead. It waits, running other tasks, while a read in flight still fills the place the block
  // takes. False when out of memory; the buffer is then unchanged.
  bool takeArenaBlock(uint32_t newSize);
  // A read into the buffer ended: its data are [dataOffset, dataOffset + validLength); a shared buffer
  // records them as a range.
  void finishRead(uint32_t dataOffset, int32_t validLength);
  // Copies cached bytes from offset on, at most count of them, to destination (skipped when it is null), and
  // returns their number. A pre-read look searches the ranges only. Otherwise, while a read of the file is in
  // flight it yields and searches again, and at last looks in the buffer's own data with the host taken.
  uint32_t lookUp(uint32_t offset, uint32_t count, unsigned char* destination, bool preRead);
  // Called by the arena when it takes back the block the buffer uses.
  void forgetBlock();
};
