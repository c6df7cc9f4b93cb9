/*
 * Appends big-endian fields to a byte string and fetches counted constant pool entries by slot and
 * tag. The wider writers are built on putU1, high part first, so putU4 of 0x01020304 appends 01 02
 * 03 04.
 */
#include "class_image.h"

#include "jkstore/constant_info.h"
#include "jutils/log.h"

namespace ClassImage {

void putBytes(String& image, const void* bytes, unsigned int count) {
  const char* chars = static_cast<const char*>(bytes);
  for (unsigned int i = 0; i < count; ++i) image += chars[i];
}

void putU1(String& image, uint32_t value) { image += static_cast<char>(value & 0xFF); }

void putU2(String& image, uint32_t value) {
  putU1(image, value >> 8);
  putU1(image, value);
}

void putU4(String& image, uint32_t value) {
  putU2(image, value >> 16);
  putU2(image, value);
}

// The tag is compared before the entry is demanded, which is what lets callers cast the result to
// the type of that tag.
CONSTANT_info* takeEntry(JavaClass* owner, uint32_t index, int tag) {
  if (!owner || owner->poolTag(index) != tag) return nullptr;
  CONSTANT_info* entry = owner->poolDemand(index);
  if (entry) entry->incRef();
  return entry;
}

CONSTANT_Utf8_info* takeUtf8(JavaClass* owner, uint32_t index) {
  return static_cast<CONSTANT_Utf8_info*>(takeEntry(owner, index, CONSTANT_info::kUtf8));
}

void logError(const char* file, int line, const char* text) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, "database", -3, file, line, "%s", text);
}

}  // namespace ClassImage
