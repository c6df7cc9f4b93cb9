// Fuzz target of volume files. The input either is a whole file (first byte 'R') or drives the making of one:
// a list of operations (put, put named, replace named, destroy, flush) up to a byte 0xFF, then patches of
// three bytes each (a 16-bit little-endian offset into the file and the byte to put there), where two bytes
// left over after the patches cut the file to that 16-bit length (modulo its size). The file is then
// opened; every named element is read, the elements are walked and recovered, the volume is changed and
// flushed, and a volume that this process flushed must open again. It is built outside CMake with clang, from
// /work/main, against a build of the libraries without sanitizers (the fuzzer brings its own), for example:
//   cmake -S . -B build/fuzz -G Ninja -DJKIT_TESTS=OFF && cmake --build build/fuzz
//   clang++ -std=c++17 -g -fsanitize=fuzzer,address,undefined -Ikernel/store/include -Ikernel/wheels/include
//     -Iutils/sdk/include -Isys/include kernel/store/tests/fuzz/volume_fuzz.cpp -Lbuild/fuzz/lib
//     -Wl,-rpath,$PWD/build/fuzz/lib -lJKstore -lJKwheels -ljutils -ljsys -o volume_fuzz
//   JIF_CONFIG_FILE=/tmp/volume-fuzz.config ASAN_OPTIONS=detect_leaks=0 ./volume_fuzz -max_len=8192
// (the process-wide log keeps its categories until the process ends, which the leak check would report).
// Adding kernel/store/src/volume.cpp and kernel/store/src/volume_walker.cpp to the clang++ line guides the
// fuzzer by the branches of the volume itself.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jkstore/dstream.h"
#include "jkstore/volume.h"
#include "jkstore/volume_walker.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace {

const std::string& filePath() {
  static const std::string path = [] {
    const char* base = getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/volume-fuzz-" + std::to_string(getpid()) + ".j";
  }();
  return path;
}

void writeWholeFile(const std::string& bytes) {
  const int fd = open(filePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) abort();
  if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) abort();
  close(fd);
}

std::string readWholeFile() {
  std::string bytes;
  const int fd = open(filePath().c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  char chunk[4096];
  for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<size_t>(got));
  close(fd);
  return bytes;
}

DStream bytesStream(uint8_t length, uint8_t fill) {
  DStream data;
  for (unsigned int i = 0; i < length; ++i) data.putChar(static_cast<char>(fill + i));
  return data;
}

String nameOf(uint8_t byte) {
  const char text[] = {static_cast<char>('a' + byte % 4), 0};
  return String(text);
}

// Runs the operations up to 0xFF on a new volume; returns where the patches begin.
size_t makeVolume(const uint8_t* data, size_t size) {
  Volume volume(filePath().c_str());
  volume.storeAccess(2);
  if (volume.open() != 0) abort();
  std::vector<unsigned int> positions;
  size_t at = 0;
  while (at + 2 < size && data[at] != 0xFF) {
    const uint8_t op = data[at];
    const uint8_t argument = data[at + 1];
    const uint8_t length = data[at + 2];
    at += 3;
    DStream payload = bytesStream(length, argument);
    switch (op % 5) {
      case 0: positions.push_back(volume.putElement(payload, Volume::kKindData)); break;
      case 1: positions.push_back(volume.putRootElement(payload, nameOf(argument), Volume::kKindData)); break;
      case 2: positions.push_back(volume.replaceRootElement(payload, nameOf(argument), Volume::kKindData)); break;
      case 3:
        if (!positions.empty()) {
          volume.destroyElement(positions.back());
          positions.pop_back();
        }
        break;
      default:
        if (volume.flush() != 0) abort();
    }
  }
  if (volume.flush() != 0) abort();
  return at + 1;
}

void patchFile(const uint8_t* data, size_t size) {
  std::string file = readWholeFile();
  if (file.empty()) return;
  for (size_t at = 0; at + 2 < size; at += 3) {
    const size_t offset = (static_cast<size_t>(data[at]) | (static_cast<size_t>(data[at + 1]) << 8)) % file.size();
    file[offset] = static_cast<char>(data[at + 2]);
  }
  if (size % 3 == 2) {
    const size_t length = static_cast<size_t>(data[size - 2]) | (static_cast<size_t>(data[size - 1]) << 8);
    file.resize(length % file.size());
  }
  writeWholeFile(file);
}

void useVolume() {
  Volume volume(filePath().c_str());
  if (volume.open() != 0) return;
  const SIntervalSet<unsigned int>& freeSet = volume.freeSpace();
  for (auto node = freeSet.head(); node; node = node->next) {
    if (node->start < Volume::kHeaderAreaSize || node->end > volume.pLimit()) abort();
  }
  for (uint32_t i = 0; i < volume.rootTable().count(); ++i) {
    DStream element;
    volume.getRootElement(element, volume.rootTable()[i].key());
  }
  {
    VolumeWalker walker(volume);
    uint32_t steps = 0;
    for (; walker.valid(); walker.next()) {
      walker.isFree();
      if (++steps > volume.pLimit() / Volume::kHeadSize + 1) abort();
    }
  }
  volume.recover();
  if (volume.rootTable().count() != 0) {
    DStream renewed = bytesStream(40, 7);
    volume.replaceRootElement(renewed, volume.rootTable()[0].key(), Volume::kKindData);
  }
  if (volume.rootTable().count() > 1) volume.destroyElement(volume.rootTable()[1].pos());
  DStream added = bytesStream(90, 3);
  volume.putRootElement(added, "fuzz", Volume::kKindData);
  if (volume.flush() != 0) abort();
  volume.close();
  if (volume.open() != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    for (Utils::MessageClass kind : {Utils::MessageClass::Error, Utils::MessageClass::Info}) {
      Utils::Log::theLog()->setLogger(kind, Utils::Ref<Utils::Logger>());
    }
    return true;
  }();
  (void)quiet;
  if (size > 0 && data[0] == 'R') {
    writeWholeFile(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  } else {
    const size_t patches = makeVolume(data, size);
    if (patches < size) patchFile(data + patches, size - patches);
  }
  useVolume();
  Utils::clearError();
  return 0;
}
