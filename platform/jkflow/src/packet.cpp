/*
 * Holds a packet's bytes in one heap block and moves them to and from a stream. Reads and writes
 * are clamped to the block, while resize and unpack first build a new block and free the old one
 * only when nothing can fail any more, so a refusal leaves the packet as it was. A null block goes
 * with a size of 0, which lets the size checks alone guard the pointer.
 */
#include "jkflow/packet.h"

#include <string.h>

#include <new>

#include "jkstore/dstream.h"
#include "jsys/coop.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace {

const unsigned int kFailure = 0x80000000u;
// The tags and count in front of the bytes of a byte array.
const unsigned int kByteArrayHead = 6;

unsigned int corruptPacket(const char* what) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, "database", -3, __FILE__, __LINE__,
                              "JtPacket: %s", what);
  return Utils::raiseError(kFailure);
}

// A packet's bytes come from the process allocator, whose arena keeps the memory of packets gone from memory
// for those loaded next instead of giving it back to the system. Null when there is no memory.
unsigned char* newBytes(unsigned int size) { return size ? new (std::nothrow) unsigned char[size] : nullptr; }

void deleteBytes(unsigned char* bytes) { delete[] bytes; }

}  // namespace

JT_DEFINE_STORABLE(JtPacket)

JtPacket::JtPacket(unsigned int size)
    : size_(size), data_(newBytes(size)) {
  if (data_) memset(data_, 0, size);
  // Without memory the packet becomes an empty one, so no later read or write reaches the null
  // block.
  if (size && !data_) size_ = 0;
  stamp();
}

JtPacket::JtPacket(JtRegBlank* blank) : JtStorable<JtPacket>(blank), size_(0), data_(nullptr) {}

JtPacket::~JtPacket() { deleteBytes(data_); }

void JtPacket::stamp() {
  timeStamp_ = Utils::Time(JIF_ZeroBasedTimeUInt64(), JIF_ZeroBasedTimeFrequency());
}

unsigned int JtPacket::readAt(unsigned int offset, void* buffer, unsigned int count) const {
  if (offset >= size_) return 0;
  // The offset is below the size here, so the subtraction cannot wrap. At offset 8 of 10 bytes, a
  // request for 4 copies 2.
  const unsigned int copied = count < size_ - offset ? count : size_ - offset;
  if (copied) memcpy(buffer, data_ + offset, copied);
  return copied;
}

unsigned int JtPacket::writeAt(unsigned int offset, const void* buffer, unsigned int count) {
  if (offset >= size_) return 0;
  const unsigned int copied = count < size_ - offset ? count : size_ - offset;
  if (copied == 0) return 0;
  memcpy(data_ + offset, buffer, copied);
  stamp();
  modified(true);
  return copied;
}

bool JtPacket::resize(unsigned int size) {
  if (size == size_) return true;
  unsigned char* resized = newBytes(size);
  if (size && !resized) return false;
  const unsigned int kept = size < size_ ? size : size_;
  if (kept) memcpy(resized, data_, kept);
  if (size > kept) memset(resized + kept, 0, size - kept);
  deleteBytes(data_);
  data_ = resized;
  size_ = size;
  stamp();
  modified(true);
  return true;
}

unsigned int JtPacket::pack(DStream& stream) const {
  const unsigned int result = stream.put(static_cast<unsigned int>(size_));
  if (result != 0) return result;
  return stream.writeByteArray(reinterpret_cast<const char*>(data_), size_);
}

unsigned int JtPacket::unpack(DStream& stream) {
  unsigned int size = 0;
  unsigned int result = stream.get(size);
  if (result != 0) return result;
  // A count larger than what is left in the stream is refused before any memory is asked for. The
  // bytes left still include the array's head, so the exact test comes after the read.
  if (size > stream.size() - stream.pos()) return corruptPacket("byte count beyond the stored bytes");
  unsigned char* bytes = newBytes(size);
  if (size && !bytes) return Utils::raiseError(kFailure);
  const unsigned int start = stream.pos();
  result = stream.readByteArray(reinterpret_cast<char*>(bytes), size);
  // The array carries its own count. The distance the stream moved shows whether it agrees: a
  // count of 5 needs 6 + 5 = 11 bytes.
  if (result == 0 && stream.pos() - start != kByteArrayHead + size) result = corruptPacket("stored bytes differ from the byte count");
  if (result != 0) {
    deleteBytes(bytes);
    return result;
  }
  deleteBytes(data_);
  data_ = bytes;
  size_ = size;
  return 0;
}

void JtPacket::loaded() { stamp(); }

// Counts the byte block along with the object, since sizeof sees only the pointer.
unsigned int JtPacket::loadSize() const { return static_cast<unsigned int>(sizeof(JtPacket)) + size_; }
