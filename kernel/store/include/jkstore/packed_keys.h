// The OID keys of a loaded B-tree node when every key shares its machine number and time with the first, as
// the keys of a node made in one run mostly do: those two words are kept once and each key keeps its tick, a
// third of its bytes. Searches compare the ticks in place; the keys are built when the key list is asked for.
#pragma once

#include <cstdint>

#include "jkstore/export.h"
#include "jkstore/oid.h"
#include "jutils/vector.h"

class DStream;

class JKSTORE_API PackedKeys {
 public:
  // Passes the stored key vector at the stream's position (its meta OID, its count, then each OID as
  // written) when it holds at least one key and every key shares the first's machine number and time;
  // false, holding nothing, with the stream where it was, otherwise.
  bool pass(DStream& stream);
  bool holds() const { return ticks_.count() != 0; }
  uint32_t count() const { return ticks_.count(); }
  OID key(uint32_t i) const { return OID(machine_, time_, ticks_[i]); }
  // Positive when key i sorts after `key`, 0 when they are equal, negative when it sorts before. An OID
  // that the readers refuse is compared as an OID is, which reports it.
  int compare(uint32_t i, const OID& key) const {
    if (key.machineNum() == Utils::UID::kUnusable) return -this->key(i).compare(key);
    if (machine_ != key.machineNum()) return order(machine_, key.machineNum());
    if (time_ != key.timeBits()) return order(time_, key.timeBits());
    return order(ticks_[i], key.tickBits());
  }
  // Where `key` lies among the keys: true with the index of the key equal to it, else false with the index of
  // the first key after it (the count when there is none).
  bool locate(const OID& key, uint32_t& index) const {
    const int first = compare(0, key);
    if (machine_ != key.machineNum() || time_ != key.timeBits()) {
      index = first > 0 ? 0 : ticks_.count();
      return false;
    }
    const uint32_t tick = key.tickBits();
    const uint32_t* const all = ticks_.data();
    const uint32_t* low = all;
    for (uint32_t left = ticks_.count(); left > 1;) {
      const uint32_t half = left / 2;
      low = low[half] < tick ? low + half : low;
      left -= half;
    }
    index = static_cast<uint32_t>(low - all) + (*low < tick ? 1 : 0);
    return index < ticks_.count() && all[index] == tick;
  }
  const uint32_t* ticks() const { return ticks_.data(); }
  void clear();
  // The bytes kept.
  uint32_t size() const { return ticks_.count() * 4; }

 private:
  static int order(uint32_t a, uint32_t b) { return a == b ? 0 : (a < b ? -1 : 1); }

  uint32_t machine_ = 0;
  uint32_t time_ = 0;
  Utils::Vector<uint32_t> ticks_;
};
