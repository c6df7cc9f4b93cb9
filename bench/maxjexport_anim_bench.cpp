// The exporter's thinning of sampled animation tracks: the one-pass greedy form against the literal form
// that removes each key by shifting the keys after it, on the same frame-sampled tracks of 10^3 to 10^5 keys;
// and the sampling of 500 nodes frame by frame over 3,000 frames with the thinning of their tracks in either
// form. Keys per second are the keys thinned (or sampled and thinned).
#include <benchmark/benchmark.h>

#include <math.h>

#include <memory>
#include <random>
#include <vector>

#include "anim/pending_anim.h"
#include "jexport.h"
#include "literal_reduction.h"
#include "maxsdk/controllers.h"
#include "maxsdk/scene.h"

namespace {

// A node's frame-sampled motion: runs at a steady speed, pauses and turns, as keyed motion sampled every frame
// gives; most keys lie on straight runs.
Utils::Vector<PositionKey> sampledTrack(uint32_t count) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> choice(0, 29);
  Utils::Vector<PositionKey> keys;
  float x = 0, y = 0, dx = 0.01f, dy = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (choice(random) == 0) {
      dx = static_cast<float>(choice(random) - 15) * 0.002f;
      dy = static_cast<float>(choice(random) - 15) * 0.002f;
    }
    x += dx;
    y += dy;
    PositionKey key;
    key.ticks = static_cast<int32_t>(i * 160);
    key.value = Maths::Vec3<float>(x, y, 0);
    keys.add(key);
  }
  return keys;
}

template <void (*Thin)(Utils::Vector<PositionKey>&, float)>
void thinTrack(benchmark::State& state) {
  const Utils::Vector<PositionKey> track = sampledTrack(static_cast<uint32_t>(state.range(0)));
  uint32_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Utils::Vector<PositionKey> keys = track;
    state.ResumeTiming();
    Thin(keys, 1e-5f);
    kept = keys.count();
    benchmark::DoNotOptimize(keys.data());
  }
  state.counters["kept"] = kept;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void onePass(Utils::Vector<PositionKey>& keys, float tolerance) { reduceKeys(keys, tolerance); }
void byShifting(Utils::Vector<PositionKey>& keys, float tolerance) { reduceByShifting(keys, tolerance); }

BENCHMARK(thinTrack<onePass>)->Name("Thin/onePass")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(thinTrack<byShifting>)->Name("Thin/byShifting")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

constexpr int kNodes = 500;
constexpr int kFrames = 3000;

// 500 nodes under a zone, each keyed every 30 frames over 3,000 frames and sampled frame by frame.
class Level {
 public:
  Level() {
    MaxHost::SceneNode& zone = scene_.root().addChild("ZONE_Bench");
    zone.setObject(MaxHost::makeDummy());
    for (int n = 0; n < kNodes; ++n) {
      MaxHost::SceneNode& node = zone.addChild("Node" + std::to_string(n));
      node.setObject(MaxHost::makeDummy());
      auto motion = MaxHost::TransformController::resting(Maths::Vec3<float>(0, 0, 0), Maths::Quat4f(0, 0, 0, 1),
                                                          Maths::Vec3<float>(1, 1, 1));
      for (int frame = 0; frame <= kFrames; frame += 30) {
        const float angle = 0.01f * static_cast<float>(frame + n);
        motion->position().addKey(frame * 160, Maths::Vec4<float>(frame * 0.01f, sinf(angle), static_cast<float>(n), 1));
        motion->rotation().addKey(frame * 160, Maths::Vec4<float>(0, 0, sinf(angle / 2), cosf(angle / 2)));
      }
      node.setTMController(std::move(motion));
      nodes_.push_back(&node);
    }
    scene_.makeCurrent();
    exporter_.beginRun();
  }
  ~Level() { exporter_.endRun(); }

  const std::vector<INode*>& nodes() const { return nodes_; }

 private:
  MaxHost::Scene scene_;
  JExport exporter_;
  std::vector<INode*> nodes_;
};

template <bool kLiteral>
void sampleAndThin(benchmark::State& state) {
  static Level level;
  const Utils::Ref<JServerHelpers::AnimEps> tolerances = JServerHelpers::AnimEps::create(2, true);
  uint64_t kept = 0;
  for (auto _ : state) {
    kept = 0;
    for (INode* node : level.nodes()) {
      Utils::Ref<PendingAnim> anim = new PendingAnim(J::Object());
      anim->tolerances = tolerances;
      anim->sampleNode(node);
      if (kLiteral) {
        reduceByShifting(anim->positions, tolerances->positionEps());
        reduceByShifting(anim->rotations, tolerances->rotationEps());
        reduceByShifting(anim->scales, tolerances->scaleEps());
      } else {
        reduceKeys(anim->positions, tolerances->positionEps());
        reduceKeys(anim->rotations, tolerances->rotationEps());
        reduceKeys(anim->scales, tolerances->scaleEps());
      }
      kept += anim->positions.count() + anim->rotations.count() + anim->scales.count();
    }
  }
  state.counters["kept"] = static_cast<double>(kept);
  state.SetItemsProcessed(state.iterations() * kNodes * (kFrames + 1));
}

BENCHMARK(sampleAndThin<false>)->Name("Sample500x3000/onePass")->Unit(benchmark::kMillisecond);
BENCHMARK(sampleAndThin<true>)->Name("Sample500x3000/byShifting")->Unit(benchmark::kMillisecond);

}  // namespace
