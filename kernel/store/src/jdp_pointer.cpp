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
  const auto kept = idOfTarget_.find(pointer.pVal);
  if (kept != idOfTarget_.end()) return kept->second;
  pointer.id = nextId();
  add(pointer);
  return pointer.id;
}

void JDPointerKeeper::add(const JDPPointer& pointer) {
  if (pointer.pVal) idOfTarget_.emplace(pointer.pVal, pointer.id);
  firstOfId_.emplace(pointer.id, pointers_.count());
  pointers_.add(pointer);
}

int32_t JDPointerKeeper::firstWithId(uint32_t id) const {
  const auto first = firstOfId_.find(id);
  return first == firstOfId_.end() ? -1 : static_cast<int32_t>(first->second);
}

void JDPointerKeeper::release() {
  if (--refCount_ == 0) delete this;
}
