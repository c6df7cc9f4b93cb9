// The header of a volume file: its magic word, format version and where the current info and root-table
// elements lie. It is written as an object at the start of the file and read back without its head.
#pragma once

#include <cstdint>

#include "jkstore/class_registrar.h"
#include "jkstore/export.h"
#include "jkstore/streamable.h"

class JKSTORE_API VolumeHeader : public JtStreamable {
 public:
  // The word whose bytes in memory are "VESK".
  static constexpr uint32_t kMagic = 0x4B534556u;
  static constexpr uint32_t kVersionMajor = 0;
  static constexpr uint32_t kVersionMinor = 906;

  VolumeHeader();
  VolumeHeader(const VolumeHeader& other) = default;
  VolumeHeader& operator=(const VolumeHeader& other) = default;
  ~VolumeHeader() override;

  // The seven fields in declaration order, as unsigned values.
  unsigned int pack(DStream& stream) const override;
  // Resets every field to its default, then reads the seven values; the first failure is returned.
  unsigned int unpack(DStream& stream) override;

  JT_STREAMABLE_MEMBERS(VolumeHeader)

  uint32_t magic() const { return magic_; }
  uint32_t versionMajor() const { return versionMajor_; }
  uint32_t versionMinor() const { return versionMinor_; }
  uint32_t infoPos() const { return infoPos_; }
  uint32_t infoSize() const { return infoSize_; }
  uint32_t rootTablePos() const { return rootTablePos_; }
  uint32_t rootTableSize() const { return rootTableSize_; }
  void infoPos(uint32_t position) { infoPos_ = position; }
  void infoSize(uint32_t size) { infoSize_ = size; }
  void rootTablePos(uint32_t position) { rootTablePos_ = position; }
  void rootTableSize(uint32_t size) { rootTableSize_ = size; }

 private:
  void reset();

  uint32_t magic_;
  uint32_t versionMajor_;
  uint32_t versionMinor_;
  uint32_t infoPos_;
  uint32_t infoSize_;
  uint32_t rootTablePos_;
  uint32_t rootTableSize_;
};
