// Fuzz target of the stream readers: the input is a stream, read value by value, every other step with the
// reader its next tag selects and otherwise with a reader picked by the tag's value, until a read fails or
// the stream ends. scripts/fuzz builds and runs it with clang.
#include <stddef.h>
#include <stdint.h>

#include "jkstore/dstream.h"
#include "jkstore/field_codes.h"
#include "jutils/result.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DStream stream;
  for (size_t i = 0; i < size; ++i) stream.putChar(static_cast<char>(data[i]));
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
