// The pointers that a walk of the field-descriptor parser meets: each pointed-to object is packed once
// under an id (1, 2, ... in order of first appearance) and every pointer to it is written as that id. A
// keeper holds the pointers of one walk and is shared, counted, by the walkers of that walk; it finds a
// target's id, and an id's first entry, in constant time (a walk of few pointers looks through its list).
#pragma once

#include <cstdint>
#include <vector>
#include <unordered_map>

#include "jkstore/export.h"
#include "jkstore/streamable.h"
#include "jutils/kernel_string.h"

class FieldInfo;

class JKSTORE_API JDPPointer : public JtStreamable {
 public:
  JDPPointer();
  JDPPointer(void* target, void** address, unsigned int id, const String& descriptor, unsigned int count,
             FieldInfo* field, bool array);
  JDPPointer(const JDPPointer& other) = default;
  JDPPointer& operator=(const JDPPointer& other) = default;
  ~JDPPointer() override;

  // Pointers are equal when they point at the same target.
  bool operator==(const JDPPointer& other) const { return pVal == other.pVal; }
  bool operator<=(const JDPPointer& other) const { return pVal <= other.pVal; }

  // The pointed-to object; null until it is made while unpacking.
  void* pVal;
  // Where the pointer lies in its object; null for the walked object itself ("self").
  void** pAddr;
  uint32_t id;
  // The element descriptor, "self" for the walked object itself.
  String descriptor;
  uint32_t objCount;
  // The pointer field; null for a target of a polymorphic class.
  FieldInfo* field;
  // A count was written in the descriptor.
  bool array;
};

class JKSTORE_API JDPointerKeeper {
 public:
  JDPointerKeeper() : refCount_(1), lastId_(0) {}
  JDPointerKeeper(const JDPointerKeeper&) = delete;
  JDPointerKeeper& operator=(const JDPointerKeeper&) = delete;

  // The id of the first pointer added to the same target, or the next id for a new target, which is added.
  unsigned int intern(JDPPointer& pointer);
  // Adds the pointer as it is.
  void add(const JDPPointer& pointer);
  // The index of the first entry added with that id; -1 when there is none.
  int32_t firstWithId(uint32_t id) const;
  unsigned int size() const { return static_cast<unsigned int>(pointers_.size()); }
  JDPPointer& at(unsigned int index) { return pointers_[index]; }
  unsigned int nextId() { return ++lastId_; }

  // Parsers that share the keeper count it; the last release deletes it.
  void incRef() { ++refCount_; }
  void release();

 private:
  ~JDPointerKeeper() = default;
  // Below this many entries lookups walk the list and the maps stay empty.
  static constexpr uint32_t kMappedFrom = 16;
  void map(uint32_t index);

  unsigned int refCount_;
  unsigned int lastId_;
  // In the order added, which is the order the targets are packed in.
  std::vector<JDPPointer> pointers_;
  // The id of the first entry added for each target that was not null when added, and the index of the
  // first entry added with each id.
  std::unordered_map<const void*, uint32_t> idOfTarget_;
  std::unordered_map<uint32_t, uint32_t> firstOfId_;
};
