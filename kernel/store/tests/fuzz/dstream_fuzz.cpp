// Fuzz target of the stream readers: the input is a stream, read value by value, every other step with the
// reader its next tag selects and otherwise with a reader picked by the tag's value, until a read fails or
// the stream ends. It is built outside CMake with clang, from /work/main, against a build of the libraries
// without sanitizers (the fuzzer brings its own), for example:
//   cmake -S . -B build/fuzz -G Ninja -DJKIT_TESTS=OFF && cmake --build build/fuzz
//   clang++ -std=c++17 -g -fsanitize=fuzzer,address,undefined -Ikernel/store/include -Ikernel/wheels/include
//     -Iutils/sdk/include -Isys/include kernel/store/tests/fuzz/dstream_fuzz.cpp -Lbuild/fuzz/lib
//     -Wl,-rpath,$PWD/build/fuzz/lib -lJKstore -lJKwheels -ljutils -ljsys -o dstream_fuzz
//   JIF_CONFIG_FILE=/tmp/dstream-fuzz.config ./dstream_fuzz -detect_leaks=0
// (the process-wide log keeps its categories until the process ends, which the leak check would report).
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
