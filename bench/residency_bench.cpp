// Cost of object residency: a demand load of a small stored object through its reference from a volume file,
// against one system read of the same bytes from the same file decoded into a plain struct; the inline release
// fast paths of references and protectors, against copying a std::shared_ptr (atomic counts) and a handle
// with a plain intrusive count, as the kit's are; and the heap bytes that a resident record costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/oid_index.h"
#include "jkstore/oid_info.h"
#include "jkstore/storable.h"
#include "jkstore/volume.h"
#include "jutils/allocator.h"

namespace {

constexpr int kLoadColor = 3;

// A small object of a built-in class: three tagged fields after its meta OID.
class BenchPart : public JtStorable<BenchPart> {
 public:
  BenchPart() {}
  explicit BenchPart(JtRegBlank* blank) : JtStorable<BenchPart>(blank) {}
  unsigned int pack(DStream& stream) const override {
    unsigned int result = stream.put(id);
    if (result == 0) result = stream.put(weight);
    if (result == 0) result = stream.put(flags);
    return result;
  }
  unsigned int unpack(DStream& stream) override {
    unsigned int result = stream.get(id);
    if (result == 0) result = stream.get(weight);
    if (result == 0) result = stream.get(flags);
    return result;
  }
  unsigned int loadSize() const override { return sizeof(BenchPart); }
  JT_STREAMABLE_MEMBERS(BenchPart)

  int id = 0;
  float weight = 0.0f;
  unsigned int flags = 0;
};

// What the plain loader decodes the same element into.
struct PlainPart {
  uint32_t meta[3];
  int32_t id;
  float weight;
  uint32_t flags;
};

// A volume file in the temporary folder holding one stored element per object, with its object index; the
// file is removed at the end.
class StoredElements {
 public:
  explicit StoredElements(std::size_t count)
      : path_(temporaryPath()),
        volume_(String(path_.c_str())),
        index_(volume_, String("masterIndex"), String("classNameIndex")) {
    volume_.storeAccess(2);
    index_.open();
    for (std::size_t i = 0; i < count; ++i) {
      DStream image = storedImage(static_cast<int>(i));
      sizes_.push_back(image.size());
      positions_.push_back(volume_.putElement(image, OIDIndex::kElementKind));
    }
    volume_.flush();
    descriptor_ = ::open(path_.c_str(), O_RDONLY);
  }
  ~StoredElements() {
    if (descriptor_ >= 0) ::close(descriptor_);
    volume_.close();
    ::unlink(path_.c_str());
  }
  StoredElements(const StoredElements&) = delete;
  StoredElements& operator=(const StoredElements&) = delete;

  bool ready() const { return descriptor_ >= 0 && !positions_.empty() && positions_.front() != 0; }
  std::size_t count() const { return positions_.size(); }
  unsigned int position(std::size_t i) const { return positions_[i]; }
  unsigned int size(std::size_t i) const { return sizes_[i]; }
  int descriptor() const { return descriptor_; }

  // An interned record of element i, its object not resident.
  JtOIDRefBase record(std::size_t i) {
    OID oid;
    oid.generate();
    JtOIDRefBase made(new OIDInfo(oid, BenchPart::classKnownMeta(), position(i), size(i)));
    made.info()->mIndex(&index_);
    return made;
  }

 private:
  static std::string temporaryPath() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/residency-bench-XXXXXX";
    const int made = mkstemp(pattern.data());
    if (made >= 0) ::close(made);
    return pattern;
  }
  static DStream storedImage(int id) {
    BenchPart original(static_cast<JtRegBlank*>(nullptr));
    original.id = id;
    original.weight = static_cast<float>(id) * 0.5f;
    original.flags = static_cast<unsigned int>(id) ^ 0x5A5Au;
    DStream image;
    image.put(static_cast<const JtStreamable&>(original));
    return image;
  }

  std::string path_;
  Volume volume_;
  OIDIndex index_;
  std::vector<unsigned int> positions_;
  std::vector<unsigned int> sizes_;
  int descriptor_ = -1;
};

void evict(std::vector<JtOIDRefBase>& records) {
  for (JtOIDRefBase& record : records) record.info()->tryDisplace();
}

// Reads the tagged little-endian values of a stored element without the store.
class PlainReader {
 public:
  explicit PlainReader(const std::vector<uint8_t>& bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  bool tag(char expected) {
    if (at_ == end_ || static_cast<char>(*at_) != expected) return false;
    ++at_;
    return true;
  }
  bool word(char expected, uint32_t& value) {
    if (!tag(expected) || end_ - at_ < 4) return false;
    value = static_cast<uint32_t>(at_[0]) | (static_cast<uint32_t>(at_[1]) << 8) |
            (static_cast<uint32_t>(at_[2]) << 16) | (static_cast<uint32_t>(at_[3]) << 24);
    at_ += 4;
    return true;
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

bool decodePlain(const std::vector<uint8_t>& bytes, PlainPart& part) {
  PlainReader reader(bytes);
  uint32_t id = 0;
  uint32_t weight = 0;
  if (!reader.tag('@') || !reader.word('i', part.meta[0]) || !reader.word('i', part.meta[1]) ||
      !reader.word('i', part.meta[2]) || !reader.word('I', id) || !reader.word('F', weight) ||
      !reader.word('i', part.flags)) {
    return false;
  }
  part.id = static_cast<int32_t>(id);
  std::memcpy(&part.weight, &weight, sizeof weight);
  return true;
}

constexpr std::size_t kLoadBatch = 1024;

// Each iteration demands a record whose object is absent and releases the pin; the objects stay resident
// (a built-in class never waits in the working set) until the batch is evicted with the timer paused.
void BM_DemandLoadThroughReference(benchmark::State& state) {
  StoredElements stored(kLoadBatch);
  std::vector<JtOIDRefBase> records;
  for (std::size_t i = 0; i < stored.count(); ++i) records.push_back(stored.record(i));
  std::size_t next = 0;
  for (auto _ : state) {
    JtProtector<BenchPart> pin;
    if (records[next].demand(pin) != 0) {
      state.SkipWithError("demand load failed");
      break;
    }
    benchmark::DoNotOptimize(pin->id);
    pin.invalidate();
    if (++next == kLoadBatch) {
      state.PauseTiming();
      evict(records);
      next = 0;
      state.ResumeTiming();
    }
  }
  evict(records);
}
BENCHMARK(BM_DemandLoadThroughReference);

// The peer: the payload of the same element read with one system read, decoded without the store.
void BM_PlainReadAndDecode(benchmark::State& state) {
  StoredElements stored(kLoadBatch);
  std::vector<uint8_t> bytes;
  std::size_t next = 0;
  for (auto _ : state) {
    bytes.resize(stored.size(next));
    PlainPart part;
    if (pread(stored.descriptor(), bytes.data(), bytes.size(), stored.position(next)) !=
            static_cast<ssize_t>(bytes.size()) ||
        !decodePlain(bytes, part)) {
      state.SkipWithError("read or decode failed");
      break;
    }
    benchmark::DoNotOptimize(part);
    if (++next == kLoadBatch) next = 0;
  }
}
BENCHMARK(BM_PlainReadAndDecode);

// The record is held twice, so that a copy raises its count to 3 and the copy's release is the fast path.
void BM_ReferenceCopyAndRelease(benchmark::State& state) {
  OID oid;
  oid.generate();
  const JtOIDRefBase first(new OIDInfo(oid));
  const JtOIDRefBase second(first);
  for (auto _ : state) {
    JtOIDRefBase copy(first);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_ReferenceCopyAndRelease);

// The object is pinned once, so that a copy of the protector raises its pin count to 2.
void BM_ProtectorCopyAndRelease(benchmark::State& state) {
  BenchPart* part = new BenchPart;
  const JtOIDRefBase keep(part->self());
  const JtProtectorBase held(part);
  for (auto _ : state) {
    JtProtectorBase copy(held);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_ProtectorCopyAndRelease);

// As above, but pinning from the object pointer, which goes through the out-of-line pin.
void BM_ProtectorPinAndRelease(benchmark::State& state) {
  BenchPart* part = new BenchPart;
  const JtOIDRefBase keep(part->self());
  const JtProtectorBase held(part);
  for (auto _ : state) {
    JtProtectorBase pin(part);
    benchmark::DoNotOptimize(pin);
  }
}
BENCHMARK(BM_ProtectorPinAndRelease);

void BM_SharedPtrCopyAndRelease(benchmark::State& state) {
  const std::shared_ptr<PlainPart> shared = std::make_shared<PlainPart>();
  for (auto _ : state) {
    std::shared_ptr<PlainPart> copy(shared);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_SharedPtrCopyAndRelease);

// A handle that keeps a plain count inside the object it holds and deletes it with the last count.
struct CountedPart {
  int count = 0;
  PlainPart part;
};

class CountedHandle {
 public:
  explicit CountedHandle(CountedPart* held) : held_(held) { ++held_->count; }
  CountedHandle(const CountedHandle& other) : held_(other.held_) { ++held_->count; }
  CountedHandle& operator=(const CountedHandle&) = delete;
  ~CountedHandle() {
    if (--held_->count == 0) delete held_;
  }

 private:
  CountedPart* held_;
};

void BM_IntrusiveCountCopyAndRelease(benchmark::State& state) {
  const CountedHandle held(new CountedPart);
  for (auto _ : state) {
    CountedHandle copy(held);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_IntrusiveCountCopyAndRelease);

constexpr std::size_t kResidentCount = 100000;

// Heap bytes per resident object: the record's slot in the record allocator, and what the process allocator
// gives out besides the record allocator's lumps (the loaded object, mainly). The stored elements are made
// before the count starts.
void BM_ResidentRecordBytes(benchmark::State& state) {
  StoredElements stored(kResidentCount);
  Utils::Allocator* const heap = Utils::Allocator::theAllocator();
  for (auto _ : state) {
    std::vector<JtOIDRefBase> records;
    records.reserve(kResidentCount);
    const std::size_t heapBefore = heap->allocatedMemory();
    const std::size_t lumpsBefore = OIDInfo::allocator()->allocatedMemory();
    const std::size_t objectsBefore = heap->allocatedColorMemory(kLoadColor);
    for (std::size_t i = 0; i < kResidentCount; ++i) {
      records.push_back(stored.record(i));
      JtProtectorBase pin;
      if (records.back().demand(pin) != 0) {
        state.SkipWithError("demand load failed");
        break;
      }
    }
    const double count = static_cast<double>(records.size());
    const double slot = OIDInfo::allocator()->slotSize();
    const std::size_t lumpGrowth = OIDInfo::allocator()->allocatedMemory() - lumpsBefore;
    const std::size_t besidesRecords = heap->allocatedMemory() - heapBefore - lumpGrowth;
    state.counters["sizeof_OIDInfo"] = sizeof(OIDInfo);
    state.counters["record_slot_bytes"] = slot;
    state.counters["object_heap_bytes"] =
        static_cast<double>(heap->allocatedColorMemory(kLoadColor) - objectsBefore) / count;
    state.counters["bytes_per_record"] = slot + static_cast<double>(besidesRecords) / count;
    evict(records);
  }
}
BENCHMARK(BM_ResidentRecordBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

JT_DEFINE_STORABLE(BenchPart)
