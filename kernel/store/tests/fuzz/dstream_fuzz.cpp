// Fuzz target of the stream readers: the input is a stream, read value by value, every other step with the
// reader its next tag selects and otherwise with a reader picked by the tag's value, until a read fails or
// the stream ends. First a run of OIDs, as many as the first byte says, is read at once and one by one, and
// the two reads must agree. scripts/fuzz builds and runs it with clang.
#include <stddef.h>
#include <stdint.h>

#include "jkstore/dstream.h"
#include "jkstore/field_codes.h"
#include "jutils/result.h"

namespace {

constexpr unsigned int kMostOIDs = 32;

unsigned int readOne(DStream& stream, char tag, bool mismatch) {
  char c;
  short sh;
  int i;
  unsigned int u;
  long l;
  unsigned long ul;
  float f;
  double d;
  LongLong ll;
  String text;
  OID id;
  OIDInfo* record;
  char field[16];
  static const char kReaders[] = "BsIiKFD[@T";
  switch (mismatch ? kReaders[static_cast<unsigned char>(tag) % (sizeof kReaders - 1)] : tag) {
    case 'B': return stream.get(c);
    case 's': return stream.get(sh);
    case 'I': return stream.get(i) == 0 ? stream.get(l) : 1;
    case 'i': return stream.get(u) == 0 ? stream.get(ul) : 1;
    case 'K': return stream.get(ll);
    case 'F': return stream.get(f);
    case 'D': return stream.get(d);
    case '[': return stream.get(text) == 0 ? stream.readByteArray(field, sizeof field) : 1;
    case '@': return stream.readReference(record) == 0 ? stream.get(id) : 1;
    case 'T': return restoreGenericOp(stream, 'T', field, sizeof field);
    default: return restoreGenericOp(stream, tag, field, sizeof field);
  }
}

// Stops the process when a run of `count` OIDs read at once gives another result, position or value than
// reading them one by one.
void checkRunOfOIDs(const DStream& input, unsigned int count) {
  DStream atOnce = input;
  DStream oneByOne = input;
  OID read[kMostOIDs];
  OID expected[kMostOIDs];
  for (unsigned int i = 0; i < kMostOIDs; ++i) read[i] = expected[i] = OID(7, 7, 7);
  unsigned int expectedResult = 0;
  for (unsigned int i = 0; i < count && expectedResult == 0; ++i) expectedResult = oneByOne.get(expected[i]);
  const unsigned int result = atOnce.get(read, count);
  bool same = result == expectedResult && atOnce.pos() == oneByOne.pos();
  for (unsigned int i = 0; same && i < count; ++i) same = read[i] == expected[i];
  if (!same) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DStream stream;
  for (size_t i = 0; i < size; ++i) stream.putChar(static_cast<char>(data[i]));
  if (size > 0) checkRunOfOIDs(stream, data[0] % kMostOIDs);
  stream.crc32();
  bool mismatch = false;
  while (!stream.eof()) {
    char tag = stream.data()[stream.pos()];
    if (readOne(stream, tag, mismatch) != 0) break;
    mismatch = !mismatch;
  }
  Utils::clearError();
  return 0;
}
