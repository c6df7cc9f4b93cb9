// Load throughput of a world from its volume: a chain of cells, each with bodies of sphere meshes of some
// 100 KB and a lamp, stored, analysed and mastered once. Each run attaches the volume afresh (nothing of it in
// memory), loads a scope around the camera that takes in every cell and waits until the loader is idle:
// through the clump tree (spans pre-read, assets unpacked), or without it through plain demand loads by the
// index; against a raw sequential read of the same bytes (the clumps' assets) from the file. The file is in
// the page cache for all three. Counters: objects and megabytes per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "jkflow/msg_sender.h"
#include "jkkb/kb.h"
#include "jkstore/jt_volume.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "jkworld/api_message.h"
#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/client.h"
#include "jkworld/clump.h"
#include "jkworld/light.h"
#include "jkworld/mastering.h"
#include "jkworld/mesh.h"
#include "jkworld/mover.h"
#include "jkworld/portal.h"
#include "jkworld/scope.h"
#include "jkworld/surface.h"
#include "jkworld/world.h"
#include "jsys/coop.h"
#include "scratch_folder.h"

namespace {

using Vec3 = Maths::Vec3<float>;

constexpr unsigned int kCells = 4;
constexpr unsigned int kSpheresPerCell = 10;
constexpr unsigned int kRings = 16;
constexpr unsigned int kSegments = 32;
constexpr unsigned int kCreatable = 4;
constexpr unsigned int kPumpRounds = 100000;

// Hears the type-3 message of the scope being loaded.
class LoadedListener : public JtMsgListener {
 public:
  LoadedListener() { JtMsgSender::theSender().addListener(this); }
  ~LoadedListener() override { JtMsgSender::theSender().removeListener(this); }
  void receive(const JtMessage& message) override {
    const JtAPIMessage* api = dynamic_cast<const JtAPIMessage*>(&message);
    if (api && api->type() == JtAPIMessage::kLoaded && api->subject() == awaited) heard = true;
  }
  JtOIDRefBase awaited;
  bool heard = false;
};

// The run time's part: the render task, the loader and a client, as the engine sets them up.
class Runtime {
 public:
  Runtime() {
    JIF_HostTasksCoop(nullptr);
    world_->renderThreadId(static_cast<unsigned int>(JIF_CurrentTaskIdCoop()));
    world_->add(&client_);
    world_->start();
    world_->activateClient("localhost");
    world_->startLoader();
  }
  ~Runtime() {
    world_->stopLoader();
    world_->terminateLoader();
    world_->remove(&client_);
    world_->renderThreadId(0);
  }
  // Lets the loader run below the render task, then delivers the messages.
  void pump() {
    const int self = JIF_CurrentTaskIdCoop();
    const int priority = JIF_TaskPriority(self);
    JIF_SetTaskPriority(self, 1);
    JIF_YieldCoop();
    JIF_SetTaskPriority(self, priority);
    JtMsgSender::theSender().pump();
  }
  // Loads a scope of the radius around the mover and waits for its message and an idle loader.
  bool loadScope(const JtOIDRef<JtMover>& mover, unsigned int radius) {
    JtProtector<JtScope> scope(new JtScope(mover, radius));
    listener_.awaited = scope->self();
    listener_.heard = false;
    scope->startLoad();
    for (unsigned int round = 0; round < kPumpRounds; ++round) {
      pump();
      if (listener_.heard && world_->loadTask().queued() == 0) break;
    }
    const bool loaded = listener_.heard;
    world_->flushLoadQueue();
    return loaded;
  }
  JtWorld* world() const { return world_; }

 private:
  JtWorld* world_ = JtWorld::theWorld();
  JtClient client_{nullptr, nullptr, "bench"};
  LoadedListener listener_;
};

JtVolume* attachVolume(const std::string& path, unsigned int access, unsigned int flags) {
  JtVolume* volume = nullptr;
  if (JtStoreState::theStoreState().attachVol(path.c_str(), access, 1, flags, &volume) & 0x80000000u) return nullptr;
  return volume;
}

void detachVolume(JtVolume* volume) {
  JtKB::theKB().removeScope(volume);
  JtStoreState::theStoreState().detatchVol(volume);
}

void addSphere(JtMesh& mesh, const JtOIDRef<JtSurface>& surface, float radius) {
  const float pi = 3.14159265f;
  auto wedge = [&](unsigned int ring, unsigned int segment) {
    const float theta = pi * static_cast<float>(ring) / kRings;
    const float phi = 2.0f * pi * static_cast<float>(segment % kSegments) / kSegments;
    const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    return mesh.addWedge(JtWedge(mesh.addVertex(n * radius), Maths::Color4b(0xFFFFFFFFu), n,
                                 Maths::Vec2<float>(static_cast<float>(segment) / kSegments,
                                                    static_cast<float>(ring) / kRings)));
  };
  mesh.addSurface(surface);
  for (unsigned int ring = 0; ring < kRings; ++ring) {
    for (unsigned int segment = 0; segment < kSegments; ++segment) {
      const unsigned int a = wedge(ring, segment), b = wedge(ring, segment + 1);
      const unsigned int c = wedge(ring + 1, segment + 1), d = wedge(ring + 1, segment);
      if (ring + 1 < kRings) mesh.triangleAdd(a, c, d, 0);
      if (ring > 0) mesh.triangleAdd(a, b, c, 0);
    }
  }
}

// The mastered volume, made once for every benchmark of the run: its file, the camera and the clumps' spans.
class MasteredWorld {
 public:
  static MasteredWorld& theWorld() {
    static MasteredWorld made;
    return made;
  }
  bool valid() const { return !spans_.empty() && camera_.valid(); }
  const std::string& path() const { return path_; }
  const OID& camera() const { return camera_; }
  const std::vector<std::pair<uint32_t, uint32_t>>& spans() const { return spans_; }
  uint32_t objects() const { return objects_; }
  uint64_t bytes() const { return bytes_; }

 private:
  MasteredWorld() : folder_("world-load-bench"), path_(folder_.file("world.j")) {
    JtVolume* volume = attachVolume(path_, kCreatable, JtVolume::kCreatable);
    if (!volume) return;
    store(volume);
    {
      Runtime runtime;
      if (JtClump::performClumpAnalysis() == 0) JtMastering::masterClumps(volume);
      runtime.world()->dropAllAssets();
    }
    JtStoreState::theStoreState().flush();
    readSpans(volume);
    detachVolume(volume);
  }

  // The chain of cells joined by portals; the camera's mover in the first.
  void store(JtVolume* volume) {
    JtStoreState& state = JtStoreState::theStoreState();
    JtProtector<JtPortal> portal(new JtPortal);
    JtProtector<JtLight> lamp(new JtLight);
    JtProtector<JtSurface> surface(new JtSurface);
    std::vector<JtProtectorBase> made = {portal, lamp, surface};
    std::vector<JtProtector<JtCell>> cells;
    auto body = [&](JtCell& cell, const JtOIDRefBase& geom, const Vec3& at) {
      JtProtector<JtMover> holder(new JtMover);
      holder->parent(cell.root(), false, false);
      holder->position(JtOIDRef<JtMover>(), at);
      JtProtector<JtBody> placed(new JtBody(holder->self(), JtOIDRef<JtGeom>(geom)));
      placed->setCaps(JtGeomCaps::kVisible);
      made.push_back(holder);
      made.push_back(placed);
    };
    for (unsigned int i = 0; i < kCells; ++i) {
      cells.push_back(JtProtector<JtCell>(new JtCell(0u)));
      made.push_back(cells.back());
      body(*cells.back(), lamp->self(), Vec3(0.0f, 5.0f, 0.0f));
      for (unsigned int s = 0; s < kSpheresPerCell; ++s) {
        JtProtector<JtMesh> sphere(new JtMesh);
        addSphere(*sphere, surface->self(), 1.0f + 0.1f * static_cast<float>(s));
        made.push_back(sphere);
        body(*cells.back(), sphere->JtStorableBase::self(), Vec3(3.0f * static_cast<float>(s), 0.0f, 0.0f));
      }
    }
    for (unsigned int i = 0; i + 1 < kCells; ++i) {
      JtProtector<JtPortalInstance> forward(new JtPortalInstance(cells[i]->root(), portal->self()));
      JtProtector<JtPortalInstance> back(new JtPortalInstance(cells[i + 1]->root(), portal->self()));
      forward->neighbour(back->self());
      back->neighbour(forward->self());
      made.push_back(forward);
      made.push_back(back);
    }
    JtProtector<JtMover> camera(new JtMover);
    camera->parent(cells[0]->root(), false, false);
    made.push_back(camera);
    camera_ = camera->self().oid();
    for (const JtProtector<JtCell>& cell : cells) state.intern(cell->root(), volume);
    for (const JtProtectorBase& object : made) state.intern(object->self(), volume);
    for (unsigned int i = 0; i < kCells; ++i)
      JtKB::theKB().addObject(cells[i]->self(), ("benchCell" + std::to_string(i)).c_str(), "JtCell");
  }

  // The assets with data of every clump, counted once each, and the stretches of the file that hold them.
  void readSpans(JtVolume* volume) {
    Runtime runtime;
    runtime.world()->addVolumeClumpTree(volume);
    if (runtime.world()->clumpTrees().count() == 0) return;
    std::map<uint32_t, uint32_t> places;
    JtProtector<JtClumpTree> tree = runtime.world()->clumpTrees()[0];
    Utils::AVLTreeIter<JtCellPair, JtClumpInfo, JtCellPairOrder> at(tree->tree());
    for (bool more = at.first(); more; more = at.next()) {
      JtProtector<JtClump> clump(at.value().clump.demand());
      if (!clump.valid()) continue;
      for (unsigned int i = 0; i < clump->assets().count(); ++i) {
        const JtClumpAsset& asset = clump->assets()[i];
        if (!(asset.flags & JtClumpAsset::kNoData) && asset.length > 0) places[asset.position] = asset.length;
      }
    }
    runtime.world()->removeVolumeClumpTree(volume);
    for (const auto& [position, length] : places) {
      ++objects_;
      bytes_ += length;
      if (!spans_.empty() && spans_.back().first + spans_.back().second >= position) {
        spans_.back().second = std::max(spans_.back().second, position + length - spans_.back().first);
      } else {
        spans_.push_back({position, length});
      }
    }
  }

  ScratchFolder folder_;
  std::string path_;
  OID camera_;
  std::vector<std::pair<uint32_t, uint32_t>> spans_;
  uint32_t objects_ = 0;
  uint64_t bytes_ = 0;
};

void report(benchmark::State& state, uint32_t objects, uint64_t bytes) {
  state.counters["objects_per_s"] =
      benchmark::Counter(static_cast<double>(objects) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["MB_per_s"] =
      benchmark::Counter(static_cast<double>(bytes) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// One cold load of the whole chain, through the clump tree or through the index.
void loadWorld(benchmark::State& state, bool throughClumps) {
  MasteredWorld& mastered = MasteredWorld::theWorld();
  if (!mastered.valid()) {
    state.SkipWithError("the volume could not be analysed and mastered");
    return;
  }
  for (auto _ : state) {
    JtVolume* volume = attachVolume(mastered.path(), 0, 0);
    if (!volume) {
      state.SkipWithError("the volume could not be attached");
      return;
    }
    bool loaded = false;
    {
      Runtime runtime;
      const auto started = std::chrono::steady_clock::now();
      if (throughClumps) runtime.world()->addVolumeClumpTree(volume);
      JtOIDRefBase camera;
      JtStoreState::theStoreState().queryObject(mastered.camera(), camera, nullptr);
      loaded = runtime.loadScope(JtOIDRef<JtMover>(camera), kCells);
      const auto ended = std::chrono::steady_clock::now();
      state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
      if (throughClumps) runtime.world()->removeVolumeClumpTree(volume);
      runtime.world()->dropAllAssets();
    }
    detachVolume(volume);
    if (!loaded) {
      state.SkipWithError("the scope's message never came");
      return;
    }
  }
  report(state, mastered.objects(), mastered.bytes());
}

void BM_LoadThroughClumps(benchmark::State& state) { loadWorld(state, true); }
BENCHMARK(BM_LoadThroughClumps)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadThroughTheIndex(benchmark::State& state) { loadWorld(state, false); }
BENCHMARK(BM_LoadThroughTheIndex)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RawSequentialRead(benchmark::State& state) {
  MasteredWorld& mastered = MasteredWorld::theWorld();
  if (!mastered.valid()) {
    state.SkipWithError("the volume could not be analysed and mastered");
    return;
  }
  std::vector<unsigned char> buffer;
  for (auto _ : state) {
    const int fd = open(mastered.path().c_str(), O_RDONLY);
    for (const auto& [start, size] : mastered.spans()) {
      buffer.resize(size);
      if (pread(fd, buffer.data(), size, start) != static_cast<ssize_t>(size)) state.SkipWithError("short read");
      benchmark::DoNotOptimize(buffer.data());
    }
    close(fd);
  }
  report(state, mastered.objects(), mastered.bytes());
}
BENCHMARK(BM_RawSequentialRead)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
