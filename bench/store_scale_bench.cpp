// The store at scale: the cost of one put into a volume whose free space is in 10^3, 10^4 or 10^5 pieces (flat
// is the aim); generic packing and unpacking of a storable that holds a linked list of 10^4, 10^5 or 10^6
// records (linear is the aim: per-record time stays flat); and a demand load of a described object stored
// with the same layout as the program's, from its volume.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jkstore/class_descriptions.h"
#include "jkstore/described_class.h"
#include "jkstore/dstream.h"
#include "jkstore/generic_packing.h"
#include "jkstore/jdparser.h"
#include "jkstore/jt_volume.h"
#include "jkstore/meta_object.h"
#include "jkstore/storable.h"
#include "jkstore/store_state.h"
#include "jkstore/volume.h"
#include "scratch_folder.h"

// One record of a linked list, and a storable that holds the list.
struct BenchRecord {
  JT_DESCRIBED_STRUCT(BenchRecord)
  int32_t value;
  BenchRecord* next;
};
JT_DESCRIBE_STRUCT(BenchRecord, JT_FIELD(BenchRecord, value, "I"), JT_FIELD(BenchRecord, next, "*LBenchRecord;"))

class BenchChain : public JtStorable<BenchChain> {
  JT_DESCRIBED_MEMBERS(BenchChain)

 public:
  BenchChain() : first(nullptr) {}
  explicit BenchChain(JtRegBlank* blank) : JtStorable<BenchChain>(blank), first(nullptr) {}
  BenchChain(const BenchChain&) = delete;
  BenchChain& operator=(const BenchChain&) = delete;
  ~BenchChain() override {
    while (first) {
      BenchRecord* next = first->next;
      JDParser::freeTarget(first);
      first = next;
    }
  }

  BenchRecord* first;
};
JT_DESCRIBE(BenchChain, "LJtStorable<BenchChain>;", JtClassDescription::kVirtualDestructor,
            JT_FIELD(BenchChain, first, "*LBenchRecord;"))

// A small described storable for the demand loads.
class BenchSample : public JtStorable<BenchSample> {
  JT_DESCRIBED_MEMBERS(BenchSample)

 public:
  BenchSample() : id(0), weight(0), flags(0) {}
  explicit BenchSample(JtRegBlank* blank) : JtStorable<BenchSample>(blank), id(0), weight(0), flags(0) {}

  int32_t id;
  double weight;
  uint32_t flags;
};
JT_DESCRIBE(BenchSample, "LJtStorable<BenchSample>;", JtClassDescription::kVirtualDestructor,
            JT_FIELD(BenchSample, id, "I"), JT_FIELD(BenchSample, weight, "D"), JT_FIELD(BenchSample, flags, "i"))

namespace {

constexpr unsigned int kPieceLength = 256;
// A put that takes the front of a piece: three of them use a piece up.
constexpr unsigned int kPutPayload = 48;
constexpr int kPuts = 300;

JtMetaObject* describedMeta(const char* name) {
  JtProtectorBase pin;
  if (JtClassDescriptions::theDescriptions().metaRef(name).demand(pin) != 0) return nullptr;
  return static_cast<JtMetaObject*>(*pin);
}

DStream payloadOf(unsigned int size) {
  DStream data;
  for (unsigned int i = 0; i < size; ++i) data.putChar(static_cast<char>('a' + i % 26));
  return data;
}

// Puts 2N elements, flushes, destroys every second one and flushes again: N free pieces of 256 bytes. Then
// each iteration puts an element into the first piece, as the first-fit walk in file order has it.
void BM_PutInFragmentedVolume(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  ScratchFolder folder("store-scale-bench");
  Volume volume(String(folder.file("fragmented.j").c_str()));
  volume.storeAccess(2);
  volume.syncFlushes(false);
  if (volume.open() != 0) {
    state.SkipWithError("open failed");
    return;
  }
  std::vector<unsigned int> positions;
  for (int i = 0; i < 2 * pieces; ++i) {
    DStream data = payloadOf(kPieceLength - Volume::kHeadSize);
    positions.push_back(volume.putElement(data, Volume::kKindData));
  }
  volume.flush();
  for (int i = 0; i < 2 * pieces; i += 2) volume.destroyElement(positions[i]);
  volume.flush();
  unsigned int freePieces = 0;
  for (auto node = volume.freeSpace().head(); node; node = node->next) ++freePieces;
  for (auto _ : state) {
    DStream data = payloadOf(kPutPayload);
    benchmark::DoNotOptimize(volume.putElement(data, Volume::kKindData));
  }
  state.counters["pieces"] = freePieces;
}
BENCHMARK(BM_PutInFragmentedVolume)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(kPuts)->Unit(benchmark::kMicrosecond);

BenchChain* newChain(int64_t count) {
  BenchChain* chain = new BenchChain;
  BenchRecord** link = &chain->first;
  for (int64_t i = 0; i < count; ++i) {
    *link = static_cast<BenchRecord*>(::operator new(sizeof(BenchRecord)));
    (*link)->value = static_cast<int32_t>(i);
    (*link)->next = nullptr;
    link = &(*link)->next;
  }
  return chain;
}

void BM_PackLinkedRecords(benchmark::State& state) {
  JtMetaObject* meta = describedMeta("BenchChain");
  BenchChain* chain = newChain(state.range(0));
  for (auto _ : state) {
    DStream stream;
    if (packDescribed(meta, chain, stream) != 0) state.SkipWithError("pack failed");
    benchmark::DoNotOptimize(stream.size());
  }
  delete chain;
  state.counters["ns/record"] = benchmark::Counter(static_cast<double>(state.range(0)) * 1e-9,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_PackLinkedRecords)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_UnpackLinkedRecords(benchmark::State& state) {
  JtMetaObject* meta = describedMeta("BenchChain");
  BenchChain* chain = newChain(state.range(0));
  DStream stream;
  packDescribed(meta, chain, stream);
  delete chain;
  for (auto _ : state) {
    stream.pos(0);
    unsigned int loadSize = 0;
    JtStorableBase* copy = unpackDescribed(meta, stream, nullptr, loadSize);
    if (!copy) state.SkipWithError("unpack failed");
    state.PauseTiming();
    delete copy;
    state.ResumeTiming();
  }
  state.counters["ns/record"] = benchmark::Counter(static_cast<double>(state.range(0)) * 1e-9,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnpackLinkedRecords)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr int kSamples = 1024;

// Each iteration demands a stored described object whose object is absent and releases the pin; the batch is
// displaced from memory with the timer paused.
void BM_SameLayoutDemandLoad(benchmark::State& state) {
  ScratchFolder folder("store-scale-bench");
  const std::string path = folder.file("samples.j");
  JtStoreState& store = JtStoreState::theStoreState();
  JtVolume* volume = nullptr;
  if ((store.attachVol(path.c_str(), 4, 1, JtVolume::kCreatable, &volume) & 0x80000000u) != 0) {
    state.SkipWithError("attach failed");
    return;
  }
  JtOIDRefBase description(describedMeta("BenchSample")->clone(nullptr)->self());
  store.intern(description, JtMetaObject::classKnownMeta(), volume, false);
  std::vector<JtOIDRefBase> records;
  for (int i = 0; i < kSamples; ++i) {
    BenchSample* sample = new BenchSample;
    sample->id = i;
    sample->weight = 0.5 * i;
    sample->flags = static_cast<uint32_t>(i) ^ 0x5A5Au;
    records.push_back(sample->JtStorableBase::self());
    store.intern(records.back(), description, volume, false);
  }
  store.flush();
  for (JtOIDRefBase& record : records) record.info()->tryDisplace();
  int next = 0;
  for (auto _ : state) {
    JtProtector<BenchSample> pin;
    if (records[next].demand(pin) != 0) {
      state.SkipWithError("demand load failed");
      break;
    }
    benchmark::DoNotOptimize(pin->id);
    pin.invalidate();
    if (++next == kSamples) {
      state.PauseTiming();
      for (JtOIDRefBase& record : records) record.info()->tryDisplace();
      next = 0;
      state.ResumeTiming();
    }
  }
  for (JtOIDRefBase& record : records) record.info()->tryDisplace();
  records.clear();
  store.detatchVol(volume);
}
BENCHMARK(BM_SameLayoutDemandLoad);

}  // namespace
