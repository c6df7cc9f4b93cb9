// Keys of the generic indexes: polymorphic, counted streamable objects held through POS<IndexKey>. Keys of
// different kinds sort by kind (the greater kind first); keys of one kind by their own compare.
#pragma once

#include <cstdint>

#include "jkstore/class_registrar.h"
#include "jkstore/export.h"
#include "jkstore/streamable.h"
#include "jkwheels/countable.h"
#include "jutils/kernel_string.h"

class JKSTORE_API IndexKey : public JtStreamable, public Countable {
 public:
  explicit IndexKey(int kind) : kind_(kind) {}
  IndexKey(const IndexKey& other) = default;
  IndexKey& operator=(const IndexKey& other) = default;
  ~IndexKey() override;

  int kind() const { return kind_; }
  // The order of two keys of this kind: positive when this key sorts after the other.
  virtual int compare(const IndexKey& other) const = 0;
  virtual const String& asString() const = 0;

  // other.kind - kind when the kinds differ, else compare; positive when this key sorts after the other.
  int compareAny(const IndexKey& other) const;
  // Asks the processor for the blocks that the key's release reads, `depth` links below the key; nothing
  // by default.
  virtual void prefetchOwned(unsigned int depth) const;
  bool operator==(const IndexKey& other) const { return compareAny(other) == 0; }
  bool operator<=(const IndexKey& other) const { return compareAny(other) <= 0; }

 private:
  int32_t kind_;
};

// A key of kind 1: a text, ordered by String::compare.
class JKSTORE_API IndexKeyString : public IndexKey {
 public:
  static constexpr int kKind = 1;

  IndexKeyString() : IndexKey(kKind) {}
  explicit IndexKeyString(const String& text) : IndexKey(kKind), text_(text) {}
  IndexKeyString(const IndexKeyString& other) = default;
  IndexKeyString& operator=(const IndexKeyString& other) = default;
  ~IndexKeyString() override;

  int compare(const IndexKey& other) const override;
  const String& asString() const override { return text_; }
  // Depth 0 is the text's representation, 1 the head of the text's block.
  void prefetchOwned(unsigned int depth) const override;

  // The text as a byte array.
  unsigned int pack(DStream& stream) const override;
  unsigned int unpack(DStream& stream) override;

  JT_STREAMABLE_MEMBERS(IndexKeyString)

 private:
  String text_;
};
