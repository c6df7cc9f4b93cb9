/*
 * Moves one field between raw memory and a DStream, choosing the stream call from a one-letter
 * type code. displaceGenericOp writes and restoreGenericOp reads back. Both need the same code and
 * a matching length, because neither puts the code into the stream and the length picks the width
 * for J. The stream's result is passed on, 0 meaning success; an unknown code is logged and
 * answered with kCorrupt before the stream is touched.
 */
#include "jkstore/field_codes.h"

#include <string.h>

#include "jkstore/oid_ref.h"
#include "jutils/log.h"

using Utils::Log;
using Utils::MessageClass;

namespace {

// Copies the bytes instead of casting the pointer, so the field need not be aligned for T, but
// sizeof(T) bytes must be readable there.
template <typename T>
T fieldAs(const void* field) {
  T value;
  memcpy(&value, field, sizeof value);
  return value;
}

template <typename T>
unsigned int readInto(DStream& stream, void* field) {
  T value;
  unsigned int result = stream.get(value);
  // The value arrives in a local first, so a failed read leaves the field as it was.
  if (result == 0) memcpy(field, &value, sizeof value);
  return result;
}

bool isNonZero(const void* field, unsigned int length) {
  const unsigned char* bytes = static_cast<const unsigned char*>(field);
  for (unsigned int i = 0; i < length; ++i) {
    if (bytes[i] != 0) return true;
  }
  return false;
}

// A stored text is cut to the buffer and always ends in a zero there.
unsigned int readText(DStream& stream, char* buffer, unsigned int length) {
  // With no room there is no last byte to set: length - 1 would wrap around to the largest
  // unsigned value.
  if (length == 0) return stream.readByteArray(nullptr, 0);
  unsigned int result = stream.readByteArray(buffer, length);
  if (result == 0) buffer[length - 1] = 0;
  return result;
}

}  // namespace

unsigned int displaceGenericOp(DStream& stream, char code, const void* field, unsigned int length) {
  switch (code) {
    case '@':
      return stream.put(*static_cast<const JtOIDRefBase*>(field));
    case 'B':
    case 'b':
      if (length == 1) return stream.put(fieldAs<char>(field));
      return stream.writeByteArray(static_cast<const char*>(field), length);
    case 'D':
      return stream.put(fieldAs<double>(field));
    case 'F':
      return stream.put(fieldAs<float>(field));
    case 'I':
    case 'i':
      return stream.put(fieldAs<unsigned int>(field));
    case 'J':
    case 'j':
      // Where unsigned long has 8 bytes, length 8 goes out whole and any other length as an
      // unsigned int, so the reader must pass the same length to take the same branch.
      if (length == sizeof(unsigned long)) return stream.put(fieldAs<unsigned long>(field));
      return stream.put(fieldAs<unsigned int>(field));
    case 'K':
    case 'k':
      return stream.put(fieldAs<LongLong>(field));
    case 'S':
    case 's':
      return stream.put(fieldAs<unsigned short>(field));
    case 'T': {
      const char* text = static_cast<const char*>(field);
      return stream.writeByteArray(text, static_cast<unsigned int>(strnlen(text, length)) + 1);
    }
    case 'Z':
      return stream.put(static_cast<char>(isNonZero(field, length) ? 1 : 0));
    default:
      Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__,
                           "displaceGenericOp, expect base type code %c", code);
      return DStream::kCorrupt;
  }
}

unsigned int restoreGenericOp(DStream& stream, char code, void* field, unsigned int length) {
  switch (code) {
    case '@':
      return stream.get(*static_cast<JtOIDRefBase*>(field));
    case 'B':
    case 'b':
      return stream.readByteArray(length ? static_cast<char*>(field) : nullptr, length);
    case 'D':
      return readInto<double>(stream, field);
    case 'F':
      return readInto<float>(stream, field);
    case 'I':
    case 'i':
      return readInto<unsigned int>(stream, field);
    case 'J':
    case 'j':
      if (length == sizeof(unsigned long)) return readInto<unsigned long>(stream, field);
      return readInto<unsigned int>(stream, field);
    case 'K':
    case 'k':
      return readInto<LongLong>(stream, field);
    case 'S':
    case 's':
      return readInto<unsigned short>(stream, field);
    case 'T':
      return readText(stream, static_cast<char*>(field), length);
    case 'Z': {
      char byte;
      unsigned int result = stream.get(byte);
      if (result != 0) return result;
      // The stream holds only whether some byte was non-zero, not the old number. A four-byte
      // field with bytes 0, 1, 0, 0 is stored as 1 and comes back as 1, 0, 0, 0.
      memset(field, 0, length);
      if (byte != 0 && length > 0) *static_cast<char*>(field) = 1;
      return 0;
    }
    default:
      Log::theLog()->print(MessageClass::Error, "database", -3, __FILE__, __LINE__,
                           "restoreGenericOp, expect base type code %c", code);
      return DStream::kCorrupt;
  }
}
