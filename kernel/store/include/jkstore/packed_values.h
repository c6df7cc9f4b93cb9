// The values a loaded B-tree node keeps waiting, packed: values of one stored shape (the letters of
// DStream::pass), all in the shape's written form, keep once the items whose bytes are the same in every
// value and, of each value, only the bytes of its other items. A value is written back byte for byte when it
// is built, so that it is read as it was stored.
#pragma once

#include <cstdint>

#include "jkstore/export.h"
#include "jutils/kernel_string.h"

class DStream;

class JKSTORE_API PackedValues {
 public:
  // Packs the `count` values of `shape` that lie one after another from `first` to `end`. False, holding
  // nothing, when they do not take the written form's bytes each.
  bool pack(const char* shape, const char* first, const char* end, uint32_t count);
  bool holds() const { return valueSize_ != 0; }
  // Writes value i (below the count packed) in its stored form into `stream`, which is left at its start.
  void unpack(uint32_t i, DStream& stream) const;
  void clear();
  // The bytes kept.
  uint32_t size() const { return bytes_.size(); }

 private:
  // The letters of the shape; bit i of `varying_` is set when item i differs between the values.
  const char* shape_ = nullptr;
  uint32_t varying_ = 0;
  // The written bytes of one value, and the bytes kept of each.
  uint32_t valueSize_ = 0;
  uint32_t recordSize_ = 0;
  // The first value as written, then each value's record.
  String bytes_;
};
