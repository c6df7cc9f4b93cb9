// The entries of a class-file image and the lazy slots that hold them. JCFInfo is the counted base of every
// entry a class description materializes (pool constants, fields, methods, attributes); a JCFInfoRef slot
// points at an entry's bytes in its class's image and materializes the entry the first time it is demanded.
#pragma once

#include "jkstore/export.h"
#include "jkstore/streamable.h"
#include "jkwheels/countable.h"
#include "jutils/kernel_string.h"

class CONSTANT_info;
class FieldInfo;
class JavaClass;

// Counting: a new entry starts with one count, its maker's. Every holder (a slot, an entry or field that
// refers to it, a caller that keeps it) owns one count and gives it back with purge().
class JKSTORE_API JCFInfo : public Countable {
 public:
  explicit JCFInfo(JavaClass* owner);
  // The copy has the same owner and a count of one, its maker's.
  JCFInfo(const JCFInfo& other);
  JCFInfo& operator=(const JCFInfo& other);
  virtual ~JCFInfo();

  // Reads the entry from the image at `position` and returns the position after it; null when the entry
  // runs past the end of the owner's image or refers to something it cannot be.
  virtual const unsigned char* materialize(const unsigned char* position) = 0;
  // The entry's bytes in image form.
  virtual String consolidate() const = 0;
  // A readable text.
  virtual String asString() const = 0;
  // Makes the entries this one refers to members of the owner's pool; nothing in the base.
  virtual void internRefs();

  // Gives back one count and frees the entry when none is left.
  void purge();

  JavaClass* owner() const { return owner_; }
  void owner(JavaClass* owner) { owner_ = owner; }

 protected:
  JavaClass* owner_;
};

// A slot of a class's views: the owning class, the position of the entry in the image (null when the entry
// exists only in memory) and the materialized entry (counted; null until needed). Copies share the entry.
class JKSTORE_API JCFInfoRef : public JtStreamable {
 public:
  JCFInfoRef() : owner_(nullptr), position_(nullptr), info_(nullptr) {}
  JCFInfoRef(JavaClass* owner, const unsigned char* position)
      : owner_(owner), position_(position), info_(nullptr) {}
  // Takes one count of `info` for the slot.
  JCFInfoRef(JavaClass* owner, JCFInfo* info);
  JCFInfoRef(const JCFInfoRef& other);
  JCFInfoRef& operator=(const JCFInfoRef& other);
  ~JCFInfoRef() override;

  JavaClass* owner() const { return owner_; }
  void owner(JavaClass* owner) { owner_ = owner; }
  const unsigned char* position() const { return position_; }
  void position(const unsigned char* position) { position_ = position; }
  // The materialized entry, or null; no materialization.
  JCFInfo* info() const { return info_; }
  // Holds `info` (counted) in place of the current entry, which is given back.
  void info(JCFInfo* info);
  // Neither an image position nor an entry: slot 0 of a pool and the second slot of a Long or Double.
  bool empty() const { return position_ == nullptr && info_ == nullptr; }

  // Identity: the same entry and the same image position.
  bool operator==(const JCFInfoRef& other) const {
    return info_ == other.info_ && position_ == other.position_;
  }
  bool operator!=(const JCFInfoRef& other) const { return !(*this == other); }

 protected:
  JavaClass* owner_;
  const unsigned char* position_;
  mutable JCFInfo* info_;
};

// A constant-pool slot.
class JKSTORE_API JCFConstInfoRef : public JCFInfoRef {
 public:
  JCFConstInfoRef() {}
  JCFConstInfoRef(JavaClass* owner, const unsigned char* position) : JCFInfoRef(owner, position) {}
  JCFConstInfoRef(JavaClass* owner, CONSTANT_info* info);

  // The entry of the tag at the image position, materialized once; null for an empty slot or an entry that
  // cannot be materialized.
  CONSTANT_info* demand() const;
  // The same; the expected tag is not checked.
  CONSTANT_info* demand(int expectedTag) const;
  // The entry's tag without materializing it; 0 for an empty slot.
  int tag() const;
};

// A field or method slot.
class JKSTORE_API JCFFieldInfoRef : public JCFInfoRef {
 public:
  JCFFieldInfoRef() {}
  JCFFieldInfoRef(JavaClass* owner, const unsigned char* position) : JCFInfoRef(owner, position) {}
  JCFFieldInfoRef(JavaClass* owner, FieldInfo* info);

  // The FieldInfo at the image position, materialized once; null when it cannot be.
  FieldInfo* demand() const;

  // Compares the FieldInfos (both materialized first); two slots that have none are equal.
  bool operator==(const JCFFieldInfoRef& other) const;
  bool operator!=(const JCFFieldInfoRef& other) const { return !(*this == other); }
};
