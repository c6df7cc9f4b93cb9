// The values a loaded B-tree node keeps waiting until each is reached, packed: values of one stored shape (the
// letters of DStream::pass), all in the shape's written form. An item whose bytes are the same in every value
// is kept once; an OID item that is each entry's key as written is not kept at all; an OID item that takes a
// few values keeps a one-byte index into them; every other item keeps the bytes where some value differs from
// the first. A value is written back byte for byte when it is built, so that it is read as it was stored.
#pragma once

#include <cstdint>

#include "jkstore/export.h"
#include "jkstore/oid.h"
#include "jkstore/packed_keys.h"
#include "jutils/vector.h"

class DStream;

class JKSTORE_API PackedValues {
 public:
  // The entries' keys that an item of the values may repeat: OIDs one after another, packed keys, or none.
  class Keys {
   public:
    Keys(const OID* oids = nullptr) : oids_(oids) {}
    Keys(const PackedKeys& packed) : packed_(&packed) {}
    bool given() const { return oids_ || packed_; }
    OID operator[](uint32_t i) const { return oids_ ? oids_[i] : packed_->key(i); }

   private:
    const OID* oids_ = nullptr;
    const PackedKeys* packed_ = nullptr;
  };

  // Packs the `count` values of `shape` that lie one after another from `first` on, every tag of each checked.
  // `keys`, when given, are the entries' keys, which item `keyItem` of each value may repeat. False, holding
  // nothing, when the bytes up to `end` do not begin with `count` values in the written form.
  bool pack(const char* shape, const char* first, const char* end, uint32_t count, Keys keys = Keys(),
            int keyItem = -1);
  bool holds() const { return valueSize_ != 0; }
  // The bytes the values packed took where they were read.
  uint32_t packedBytes() const { return valueSize_ * count_; }
  // Whether value i (below the count packed) is still to be built.
  bool waits(uint32_t i) const { return (waiting_[i / 64] >> (i % 64)) & 1; }
  // Writes value i (below the count packed) in its stored form into `stream`, which is left at its start, and
  // counts it as built. `keys` are the entries' keys as they were packed.
  void unpack(uint32_t i, Keys keys, DStream& stream);
  // Whether building a value needs the entries' keys as they were packed.
  bool needsKeys() const { return keyed_; }
  void clear();
  // The bytes kept.
  uint32_t size() const { return bytes_.count() + waiting_.count() * 8; }

 private:
  static constexpr uint32_t kMostItems = 16;
  static constexpr uint32_t kMostDictionaryEntries = 16;
  static constexpr uint32_t kMostRuns = 2 * kMostItems;
  // Where a record holds a dictionary's index rather than a byte of its value.
  static constexpr uint16_t kIndexSlot = 0xFFFF;
  // The dictionaries' entries while the values are packed.
  struct Entries {
    char bytes[kMostItems * kMostDictionaryEntries * 16];
    uint32_t size = 0;
    uint32_t lastSize = 0;
  };
  // The parts of a value that are not alike in every value, in the order of the shape: an OID item that is
  // the entry's key, one that keeps an index into its dictionary, or adjacent bytes that differ.
  struct Run {
    enum class Kind : unsigned char { Bytes, Key, Dictionary };
    Kind kind;
    uint16_t at;
    uint16_t width;
    // Where a dictionary's entries start in `bytes_`.
    uint32_t dictionaryAt;
  };

  // Marks in `differs` each byte where any of the `count` values of `valueSize` bytes from `first` on differs
  // from the first value.
  static void markDifferences(const char* first, uint32_t valueSize, uint32_t count, unsigned char* differs);
  bool checkTags(const char* first, const unsigned char* differs) const;
  void chooseItems(const char* first, const unsigned char* differs, Keys keys, int keyItem);
  bool itemIsKey(uint32_t item, const char* first, Keys keys) const;
  // The entries of item j's dictionary, appended to `entries`: false when the item takes too many values.
  bool makeDictionary(uint32_t item, const char* first, Entries& entries) const;
  // The runs of an item that keeps its own bytes: those where some value differs from the first.
  void keepDifferingBytes(uint32_t item, const unsigned char* differs);
  void keepRecords(const char* first, const Entries& entries);
  uint32_t gatherByShuffles(const char* first, const uint16_t* sources, char* out) const;

  const char* shape_ = nullptr;
  uint32_t itemCount_ = 0;
  uint32_t count_ = 0;
  // The written bytes of one value, and the bytes each value keeps.
  uint32_t valueSize_ = 0;
  uint32_t recordSize_ = 0;
  bool keyed_ = false;
  uint16_t offsets_[kMostItems + 1] = {};
  Run runs_[kMostRuns] = {};
  uint32_t runCount_ = 0;
  // The first value as written, the dictionaries' entries, then each value's record, in a buffer of their
  // size: a node keeps it as long as it stays loaded.
  Utils::Vector<char> bytes_;
  uint32_t recordsAt_ = 0;
  // A bit a value, set while the value waits.
  Utils::Vector<uint64_t> waiting_;
};
