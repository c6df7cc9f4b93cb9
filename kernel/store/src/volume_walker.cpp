/*
 * Steps through a volume's elements one after another, starting behind the header area, and checks
 * each before reporting it. Heads are read lazily: the accessors and next() call readHead, which
 * caches type, size and CRC until next() moves on. A failed check logs an error and stops the
 * walk, after which the accessors return 0.
 */
#include "jkstore/volume_walker.h"

#include "jkstore/dstream.h"
#include "jkstore/volume.h"
#include "jutils/log.h"

namespace {

const char kSourceFile[] = "kernel/store/volume_walker";

#define LOG_WALK_ERROR(...) \
  Utils::Log::theLog()->print(Utils::MessageClass::Error, "database", -3, kSourceFile, __LINE__, __VA_ARGS__)

// The CRC-32/XFER step of one byte (polynomial 0xAF, most significant bit first).
uint32_t crcByte(uint32_t crc, unsigned char byte) {
  crc ^= static_cast<uint32_t>(byte) << 24;
  for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0xAFu : crc << 1;
  return crc;
}

// Whether some payload length in the space of an element matches its CRC. An element may carry slack behind
// its payload when it took a whole free interval, less than the smallest remainder of one.
bool payloadMatches(const DStream& space, uint32_t checkedFrom, uint32_t crc) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(space.data());
  const uint32_t end = space.size();
  if (checkedFrom > end) return false;
  const uint32_t maxSlack = Volume::kSmallestRemainder - 1;
  // The last maxSlack bytes may be slack, so each length from here to the end is tried. If
  // kSmallestRemainder were 16, a 100-byte space checked from 0 would be tried at 85 to 100.
  const uint32_t shortest = end - checkedFrom > maxSlack ? end - maxSlack : checkedFrom;
  uint32_t running = 0;
  for (uint32_t i = checkedFrom; i < shortest; ++i) running = crcByte(running, bytes[i]);
  // The match is tested before the end check, so the full length is tried too and no byte beyond
  // it is read.
  for (uint32_t i = shortest;; ++i) {
    if (running == crc) return true;
    if (i == end) return false;
    running = crcByte(running, bytes[i]);
  }
}

}  // namespace

VolumeWalker::VolumeWalker(Volume& volume)
    : volume_(volume), pos_(Volume::kHeaderAreaSize), type_(0), size_(0), crc_(0), pLimit_(0), stopped_(false) {
  if (!volume_.media_.isOpen() && volume_.media_.open(1, 1) == 0) volume_.buildHead();
  pLimit_ = volume_.media_.size();
}

// Can still be true in front of a corrupt element, since only reading the head finds that out.
bool VolumeWalker::valid() const { return !stopped_ && uint64_t{pos_} + Volume::kHeadSize < pLimit_; }

void VolumeWalker::readHead() {
  // A type_ of 0 means the head at pos_ has not been read yet.
  if (type_ != 0 || !valid()) return;
  DStream head;
  if (volume_.getElementRaw(head, pos_, Volume::kHeadSize) != 0) {
    LOG_WALK_ERROR("Recovery failed to read element head");
    stop();
    return;
  }
  const uint32_t type = head.getInt();
  const uint32_t size = head.getInt();
  // Skips the third word to reach the CRC.
  head.getInt();
  const uint32_t crc = head.getInt();
  if ((type & Volume::kElementMark) != Volume::kElementMark) {
    LOG_WALK_ERROR("Recovery found a corrupt element type %u at %u", type, pos_);
    stop();
    return;
  }
  // The lower bound keeps the payload size below from wrapping; the 64-bit sum keeps a huge size
  // from wrapping past the limit.
  if (size < Volume::kHeadSize || uint64_t{pos_} + size > pLimit_) {
    LOG_WALK_ERROR("Recovery found a corrupt element size %u at %u", size, pos_);
    stop();
    return;
  }
  DStream space;
  // In encrypted elements the CRC covers only what follows the first 16 bytes.
  const uint32_t keyLength = (type & Volume::kEncryptedBit) != 0 ? 16 : 0;
  if (volume_.getElementRaw(space, pos_ + Volume::kHeadSize, size - Volume::kHeadSize) != 0 ||
      !payloadMatches(space, keyLength, crc)) {
    LOG_WALK_ERROR("Recovery found a corrupt element at %u: its data fails the CRC", pos_);
    stop();
    return;
  }
  type_ = type;
  size_ = size;
  crc_ = crc;
}

unsigned int VolumeWalker::eType() {
  readHead();
  return stopped_ ? 0 : type_;
}

unsigned int VolumeWalker::vSize() {
  readHead();
  return stopped_ ? 0 : size_;
}

unsigned int VolumeWalker::crc32() {
  readHead();
  return stopped_ ? 0 : crc_;
}

bool VolumeWalker::isFree() { return (eType() & Volume::kDeadBit) != 0; }

void VolumeWalker::next() {
  if (!valid()) return;
  readHead();
  if (stopped_) return;
  // size_ includes the head, so this lands on the next element's head.
  pos_ += size_;
  type_ = 0;
}
