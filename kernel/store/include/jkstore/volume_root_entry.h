// One entry of a volume's root table: a name and the payload position and size of the element it names.
// Entries are ordered, and compared, by name only.
#pragma once

#include <cstdint>

#include "jkstore/class_registrar.h"
#include "jkstore/export.h"
#include "jkstore/streamable.h"
#include "jutils/kernel_string.h"

class JKSTORE_API VolumeRootEntry : public JtStreamable {
 public:
  VolumeRootEntry();
  VolumeRootEntry(const String& key, uint32_t pos, uint32_t size);
  VolumeRootEntry(const VolumeRootEntry& other) = default;
  VolumeRootEntry& operator=(const VolumeRootEntry& other) = default;
  ~VolumeRootEntry() override;

  bool operator==(const VolumeRootEntry& other) const { return key_ == other.key_; }
  bool operator<=(const VolumeRootEntry& other) const { return key_ <= other.key_; }

  // The name as a string, then position and size as unsigned values.
  unsigned int pack(DStream& stream) const override;
  // Sets position and size to 0, then reads the three.
  unsigned int unpack(DStream& stream) override;

  JT_STREAMABLE_MEMBERS(VolumeRootEntry)

  String key() const { return key_; }
  uint32_t pos() const { return pos_; }
  uint32_t size() const { return size_; }
  void pos(uint32_t position) { pos_ = position; }
  void size(uint32_t size) { size_ = size; }

 private:
  String key_;
  uint32_t pos_;
  uint32_t size_;
};
