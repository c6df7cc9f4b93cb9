/*
 * Builds, converts and streams object identifiers made of three 32-bit words. The top four bits of
 * timeBits_ hold the space; hash fills the words from an MD5 digest, so equal text and space give
 * equal OIDs.
 */
#include "jkstore/oid.h"

#include <md5.h>
#include <string.h>

#include "jkstore/dstream.h"

namespace {

uint32_t bigEndianWord(const unsigned char* bytes) {
  return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

}  // namespace

// Only the top four bits change: space 2 turns timeBits_ 0x12345678 into 0x22345678.
OID OID::reSpace(unsigned int space) const {
  return OID(machineNum_, (timeBits_ & 0x0FFFFFFFu) | (space << 28), tickBits_);
}

JtDateTime OID::asTime() const {
  const double kEpochSeconds = 602883519.0;
  const double kUnixEpochJulianDay = 2440587.5;
  double seconds = static_cast<double>(tickBits_) / 65536.0 + static_cast<double>(timeBits_) + kEpochSeconds;
  return JtDateTime(seconds / 86400.0 + kUnixEpochJulianDay);
}

const OID& OID::nullOID() {
  static const OID null(0, 0, 0);
  return null;
}

OID OID::hash(const char* text, unsigned int space) {
  MD5_CTX context;
  unsigned char digest[MD5_DIGEST_LENGTH];
  MD5Init(&context);
  // Null text hashes like empty text.
  MD5Update(&context, reinterpret_cast<const uint8_t*>(text), text ? strlen(text) : 0);
  MD5Final(digest, &context);
  uint32_t d0 = bigEndianWord(digest);
  uint32_t d1 = bigEndianWord(digest + 4);
  uint32_t d2 = bigEndianWord(digest + 8);
  // The digest's last four bytes go unused, and the space replaces the top four bits of d1.
  return OID(d2, (d1 & 0x0FFFFFFFu) | (space << 28), d0);
}

unsigned int OID::pack(DStream& stream) const {
  unsigned int result = stream.put(machineNum_);
  if (result == 0) result = stream.put(timeBits_);
  if (result == 0) result = stream.put(tickBits_);
  return result;
}

unsigned int OID::unpack(DStream& stream) {
  // The words are read aside first, so a failed read leaves a null OID, not a mixture of old and
  // new words.
  uint32_t words[3];
  for (uint32_t& word : words) {
    unsigned int result = stream.get(word);
    if (result != 0) {
      nullify();
      return result;
    }
  }
  machineNum_ = words[0];
  timeBits_ = words[1];
  tickBits_ = words[2];
  return 0;
}

OID genWellKnownOid(const String& name) { return OID::hash(name, 0); }
