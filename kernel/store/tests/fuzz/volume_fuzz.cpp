// Fuzz target of volume files. The input either is a whole file (first byte 'R'), or mutates the inside of one
// element of a volume of stored objects (first byte 'S'), or drives the making of a volume: a list of
// operations (put, put named, replace named, destroy, flush) up to a byte 0xFF, then patches of three bytes
// each (a 16-bit little-endian offset into the file and the byte to put there), where two bytes left over
// after the patches cut the file to that 16-bit length (modulo its size). The file is then opened; every
// named element is read, the elements are walked and recovered, the volume is changed and flushed, and a
// volume that this process flushed must open again.
// The structure-aware mode ('S') starts from a volume of some thousand stored objects, made once per
// process: two bytes choose one of its elements, then patches of three bytes (a 16-bit offset into the
// element's payload and the byte to put there) change it, and its CRC is computed again, so that the change
// reaches the readers behind the CRC check. The file is mounted through the object index and every object
// is loaded.
// scripts/fuzz builds and runs it with clang, the volume's own sources compiled in so that the fuzzer follows
// their branches.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jkstore/dstream.h"
#include "jkstore/jt_volume.h"
#include "jkstore/storable.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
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

// The objects of the structure-aware mode.
class FuzzItem : public JtStorable<FuzzItem> {
 public:
  FuzzItem() {}
  explicit FuzzItem(JtRegBlank* blank) : JtStorable<FuzzItem>(blank) {}
  unsigned int pack(DStream& stream) const override {
    const unsigned int result = stream.put(value);
    return result == 0 ? stream.put(label) : result;
  }
  unsigned int unpack(DStream& stream) override {
    const unsigned int result = stream.get(value);
    return result == 0 ? stream.get(label) : result;
  }
  unsigned int loadSize() const override { return sizeof(FuzzItem); }
  using JtStorableBase::loadSize;
  JT_STREAMABLE_MEMBERS(FuzzItem)

  int value = 0;
  String label;
};

const unsigned int kSeedObjects = 1500;

// A volume of objects in two B-tree nodes, made once.
const std::string& seedVolume() {
  static const std::string bytes = [] {
    writeWholeFile(std::string());
    JtStoreState& state = JtStoreState::theStoreState();
    JtVolume* volume = nullptr;
    if (state.attachVol(filePath().c_str(), 4, 1, JtVolume::kCreatable, &volume) != 0) abort();
    for (unsigned int i = 0; i < kSeedObjects; ++i) {
      FuzzItem* item = new FuzzItem;
      item->value = static_cast<int>(i);
      item->label = String(std::string(i % 40, 'x').c_str());
      if (!state.intern(item->self(), volume)) abort();
    }
    state.detatchVol(volume);
    return readWholeFile();
  }();
  return bytes;
}

struct ElementSpan {
  size_t head;
  size_t length;
};

// The elements after the header area, one after the other as the seed volume has them.
std::vector<ElementSpan> elementsOf(const std::string& file) {
  std::vector<ElementSpan> spans;
  for (size_t at = Volume::kHeaderAreaSize; at + Volume::kHeadSize <= file.size();) {
    const size_t length = static_cast<unsigned char>(file[at + 4]) | static_cast<unsigned char>(file[at + 5]) << 8 |
                          static_cast<size_t>(static_cast<unsigned char>(file[at + 6])) << 16 |
                          static_cast<size_t>(static_cast<unsigned char>(file[at + 7])) << 24;
    if (length < Volume::kHeadSize || at + length > file.size()) break;
    spans.push_back({at, length});
    at += length;
  }
  return spans;
}

void putWord(std::string& file, size_t offset, uint32_t word) {
  for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<char>(word >> (8 * i));
}

// Changes one element of the seed volume inside its payload and seals it with the CRC of its new bytes.
void mutateElement(const uint8_t* data, size_t size) {
  std::string file = seedVolume();
  const std::vector<ElementSpan> spans = elementsOf(file);
  if (spans.empty()) abort();
  const size_t chosen = size >= 2 ? static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8 : 0;
  const ElementSpan span = spans[chosen % spans.size()];
  const size_t payload = span.head + Volume::kHeadSize;
  const size_t payloadSize = span.length - Volume::kHeadSize;
  for (size_t at = 2; payloadSize != 0 && at + 2 < size; at += 3) {
    const size_t offset = (static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8) % payloadSize;
    file[payload + offset] = static_cast<char>(data[at + 2]);
  }
  DStream sealed;
  for (size_t i = 0; i < payloadSize; ++i) sealed.putChar(file[payload + i]);
  putWord(file, span.head + 12, sealed.crc32());
  writeWholeFile(file);
}

// Mounts the file through the object index and loads every object it lists.
void loadEveryObject() {
  JtStoreState& state = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  if ((state.attachVol(filePath().c_str(), 4, 1, JtVolume::kCreatable, &volume) & 0x80000000u) != 0) return;
  unsigned int steps = 0;
  for (JtStoreIter it(volume, OID::nullOID()); it.valid(); ++it) {
    JtProtectorBase pin;
    (*it).demand(pin);
    if (++steps > 4 * kSeedObjects) abort();
  }
  state.detatchVol(volume);
}

}  // namespace

JT_DEFINE_STORABLE(FuzzItem)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    for (Utils::MessageClass kind : {Utils::MessageClass::Error, Utils::MessageClass::Info}) {
      Utils::Log::theLog()->setLogger(kind, Utils::Ref<Utils::Logger>());
    }
    return true;
  }();
  (void)quiet;
  if (size > 0 && data[0] == 'S') {
    seedVolume();
    mutateElement(data + 1, size - 1);
    loadEveryObject();
    Utils::clearError();
    return 0;
  }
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
