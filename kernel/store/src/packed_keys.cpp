#include "jkstore/packed_keys.h"

#include <string.h>

#include "jkstore/dstream.h"

namespace {

// The written forms the key vector is passed in: an OID is '@' and three words, a word 'i' and four bytes.
constexpr uint32_t kOIDBytes = 16;
constexpr uint32_t kWordBytes = 5;

uint32_t wordAt(const char* at) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(at);
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint64_t eightBytesAt(const char* at) {
  uint64_t bytes;
  memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

uint32_t fourBytesAt(const char* at) {
  uint32_t bytes;
  memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

// Whether the bytes at `at` are an OID as written whose machine number the readers take.
bool isWrittenOID(const char* at) {
  return at[0] == '@' && at[1] == 'i' && at[6] == 'i' && at[11] == 'i' && wordAt(at + 2) != Utils::UID::kUnusable;
}

}  // namespace

// A key is written as the first is, up to its tick, when it shares the first's machine number and time: its
// first twelve bytes are then the first's.
bool PackedKeys::pass(DStream& stream) {
  clear();
  const uint32_t at = stream.pos();
  if (at > stream.size() || stream.size() - at < kOIDBytes + kWordBytes) return false;
  const char* bytes = stream.data() + at;
  if (!isWrittenOID(bytes) || bytes[kOIDBytes] != 'i') return false;
  const uint32_t count = wordAt(bytes + kOIDBytes + 1);
  bytes += kOIDBytes + kWordBytes;
  const uint32_t room = stream.size() - at - kOIDBytes - kWordBytes;
  if (count == 0 || count > room / kOIDBytes || !isWrittenOID(bytes)) return false;
  machine_ = wordAt(bytes + 2);
  time_ = wordAt(bytes + 7);
  ticks_.sizeToExact(count);
  uint32_t* const ticks = ticks_.data();
  const uint64_t lead = eightBytesAt(bytes);
  const uint32_t leadEnd = fourBytesAt(bytes + 8);
  for (uint32_t i = 0; i < count; ++i, bytes += kOIDBytes) {
    if (eightBytesAt(bytes) != lead || fourBytesAt(bytes + 8) != leadEnd) {
      clear();
      return false;
    }
    ticks[i] = wordAt(bytes + 12);
  }
  stream.pos(at + kOIDBytes + kWordBytes + count * kOIDBytes);
  return true;
}

void PackedKeys::clear() {
  machine_ = 0;
  time_ = 0;
  ticks_.purge();
}
