/*
 * Collects the pointers met during an object walk and hands out their ids. intern() returns the id
 * of a pointer already kept or appends it under the next id, while add() appends an entry whose id
 * the caller has set. Short lists are scanned; from kMappedFrom entries on, two maps take over.
 */
#include "jkstore/jdp_pointer.h"

JDPPointer::JDPPointer() : pVal(nullptr), pAddr(nullptr), id(0), objCount(0), field(nullptr), array(false) {}

JDPPointer::JDPPointer(void* target, void** address, unsigned int pointerId, const String& elementDescriptor,
                       unsigned int count, FieldInfo* pointerField, bool counted)
    : pVal(target),
      pAddr(address),
      id(pointerId),
      descriptor(elementDescriptor),
      objCount(count),
      field(pointerField),
      array(counted) {}

JDPPointer::~JDPPointer() {}

unsigned int JDPointerKeeper::intern(JDPPointer& pointer) {
  if (pointers_.size() < kMappedFrom) {
    for (const JDPPointer& kept : pointers_) {
      if (kept == pointer) return kept.id;
    }
  } else {
    const auto kept = idOfTarget_.find(pointer.pVal);
    if (kept != idOfTarget_.end()) return kept->second;
  }
  pointer.id = nextId();
  add(pointer);
  return pointer.id;
}

void JDPointerKeeper::add(const JDPPointer& pointer) {
  pointers_.push_back(pointer);
  const uint32_t count = static_cast<uint32_t>(pointers_.size());
  // Reaching the limit maps the whole list once; after that each new entry is mapped as it
  // arrives.
  if (count == kMappedFrom) {
    for (uint32_t i = 0; i < count; ++i) map(i);
  } else if (count > kMappedFrom) {
    map(count - 1);
  }
}

void JDPointerKeeper::map(uint32_t index) {
  const JDPPointer& pointer = pointers_[index];
  if (pointer.pVal) idOfTarget_.emplace(pointer.pVal, pointer.id);
  // emplace() leaves an existing key alone, so with one id at indexes 2 and 5 the answer stays 2.
  firstOfId_.emplace(pointer.id, index);
}

int32_t JDPointerKeeper::firstWithId(uint32_t id) const {
  if (pointers_.size() < kMappedFrom) {
    for (uint32_t i = 0; i < pointers_.size(); ++i) {
      if (pointers_[i].id == id) return static_cast<int32_t>(i);
    }
    return -1;
  }
  const auto first = firstOfId_.find(id);
  return first == firstOfId_.end() ? -1 : static_cast<int32_t>(first->second);
}

void JDPointerKeeper::release() {
  if (--refCount_ == 0) delete this;
}
