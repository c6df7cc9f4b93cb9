// For the tests that check the bytes a save writes against the digests of the files it wrote before: the
// machine number the test gives the OIDs it generates, and the digest of a file without what differs from
// run to run (the time and tick of those OIDs, and the CRCs that cover them).
#pragma once

#include <md5.h>
#include <stdint.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jkstore/volume.h"
#include "jutils/uid.h"

namespace StoreTest {

// The machine number of the OIDs generated while the saves run; the OIDs fixed by a test use other numbers.
const unsigned int kGeneratedMachine = 0x4B1D0002u;

// While it lives, the OIDs the process generates carry kGeneratedMachine.
class GeneratedMachineSet {
 public:
  GeneratedMachineSet() { Utils::UID::ourMachineNum(kGeneratedMachine); }
  ~GeneratedMachineSet() { Utils::UID::ourMachineNum(0); }
  GeneratedMachineSet(const GeneratedMachineSet&) = delete;
  GeneratedMachineSet& operator=(const GeneratedMachineSet&) = delete;
};

inline uint32_t wordAt(const std::string& bytes, size_t at, bool bigEndian = false) {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[at + (bigEndian ? i : 3 - i)]);
    word = (word << 8) | byte;
  }
  return word;
}

inline void putWordAt(std::string& bytes, size_t at, uint32_t word, bool bigEndian = false) {
  for (int i = 0; i < 4; ++i) bytes[at + (bigEndian ? 3 - i : i)] = static_cast<char>(word >> (8 * i));
}

// The type word of a head the volume writes: the mark, maybe the dead and root bits, and a kind.
inline bool isHeadType(uint32_t word) {
  const uint32_t kind = word & 0x1FFFu;
  return (word & 0xFFFF2000u) == Volume::kElementMark && (kind == 1 || kind == 2 || kind == 3 || kind == 15);
}

// The file's bytes without what differs from run to run: the time and tick words of each OID generated
// under kGeneratedMachine, in an OID's written form ('@', then the three words each after 'i', little-endian
// or, as the knowledge base's root element holds its scope's OID, each word byte-reversed), become 0 and the
// rank of the OID among them, which is the order they were made in; the CRC word of every element head,
// which covers them, becomes 0.
inline std::string withoutGeneratedOIDs(std::string bytes) {
  struct Place {
    size_t at;
    bool bigEndian;
  };
  std::vector<Place> places;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> ranks;
  for (bool bigEndian : {false, true}) {
    std::string machine = "@i";
    for (int i = 0; i < 4; ++i) machine += static_cast<char>(kGeneratedMachine >> (8 * (bigEndian ? 3 - i : i)));
    for (size_t at = bytes.find(machine); at != std::string::npos; at = bytes.find(machine, at + 1)) {
      if (at + 16 > bytes.size() || bytes[at + 6] != 'i' || bytes[at + 11] != 'i') continue;
      places.push_back({at, bigEndian});
      ranks[{wordAt(bytes, at + 7, bigEndian), wordAt(bytes, at + 12, bigEndian)}] = 0;
    }
  }
  uint32_t rank = 0;
  for (auto& entry : ranks) entry.second = rank++;
  for (const Place& place : places) {
    const std::pair<uint32_t, uint32_t> stamp(wordAt(bytes, place.at + 7, place.bigEndian),
                                              wordAt(bytes, place.at + 12, place.bigEndian));
    const uint32_t made = ranks[stamp];
    putWordAt(bytes, place.at + 7, 0, place.bigEndian);
    putWordAt(bytes, place.at + 12, made, place.bigEndian);
  }
  for (size_t at = 0; at + 16 <= bytes.size(); ++at) {
    if (isHeadType(wordAt(bytes, at))) putWordAt(bytes, at + 12, 0);
  }
  return bytes;
}

inline std::string md5Text(const std::string& bytes) {
  unsigned char digest[MD5_DIGEST_LENGTH];
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  MD5Final(digest, &context);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

// The digest of a saved file's bytes without what differs from run to run.
inline std::string savedBytesDigest(const std::string& file) { return md5Text(withoutGeneratedOIDs(file)); }

}  // namespace StoreTest
