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
  for (unsigned int i = 0; i < pointers_.count(); ++i) {
    if (pointers_[i] == pointer) return pointers_[i].id;
  }
  pointer.id = nextId();
  pointers_.add(pointer);
  return pointer.id;
}

void JDPointerKeeper::release() {
  if (--refCount_ == 0) delete this;
}
