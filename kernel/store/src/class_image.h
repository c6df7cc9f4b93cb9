// Big-endian words of class-file images, read with bounds and appended to byte strings, and the error log
// of the class-file model. Private to the library.
#pragma once

#include <cstdint>

#include "jkstore/java_class.h"
#include "jutils/kernel_string.h"

namespace ClassImage {

inline uint32_t u2(const unsigned char* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }

inline uint32_t u4(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Whether `count` bytes from `position` lie inside [.., end).
inline bool fits(const unsigned char* position, uint64_t count, const unsigned char* end) {
  return position != nullptr && position <= end && count <= static_cast<uint64_t>(end - position);
}

// The end of the image that `owner` holds; null without an owner.
inline const unsigned char* imageEnd(const JavaClass* owner) {
  return owner ? owner->data() + owner->dataSize() : nullptr;
}

// Appends raw bytes, zero bytes included.
void putBytes(String& image, const void* bytes, unsigned int count);
void putU1(String& image, uint32_t value);
void putU2(String& image, uint32_t value);
void putU4(String& image, uint32_t value);

// The pool entry of slot `index` when it has the tag wanted, else null; counted for the caller.
CONSTANT_info* takeEntry(JavaClass* owner, uint32_t index, int tag);
// The same for a Utf8 entry.
CONSTANT_Utf8_info* takeUtf8(JavaClass* owner, uint32_t index);
// The current slot of an entry for the image; 0 for none.
inline uint32_t slotOf(const CONSTANT_info* entry) { return entry ? entry->index() : 0; }
// Gives back a counted entry and clears the pointer.
template <class Entry>
void release(Entry*& entry) {
  if (entry) entry->purge();
  entry = nullptr;
}
// Replaces the counted entry in `holder` by `entry`, counting it.
template <class Entry>
void hold(Entry*& holder, Entry* entry) {
  if (entry) entry->incRef();
  release(holder);
  holder = entry;
}

// Logs an error of the class-file model at level -3 in category "database".
void logError(const char* file, int line, const char* text);

}  // namespace ClassImage
