// The Maya exporter's animation sampling: 500 transforms keyed every 30 frames over 3,000 frames, sampled frame
// by frame (the converter's -t) and their samples reduced, in the one-pass form against the literal form that
// removes each sample by shifting the samples after it; and the reduction alone on the same samples. Items per
// second are the raw samples taken (or reduced).
#include <benchmark/benchmark.h>

#include <math.h>

#include <memory>
#include <vector>

#include "hostscene/builder.h"
#include "jbuilder.h"
#include "literal_sample_reduction.h"
#include "mayaapi/MDagPath.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MFnDependencyNode.h"
#include "mayaapi/MItDag.h"
#include "mayaapi/scene_graph.h"

namespace {

constexpr int kTransforms = 500;
// Frames 0 to 3,000 inclusive, so a track keyed every 30 frames has 101 keys.
constexpr int kFrames = 3000;

// The scene presented to the stand-in, and the builder's record of each transform with its key times.
class Level {
 public:
  // Builds the scene, presents it, then walks the DAG to register the transforms with the builder.
  // The order matters: the walk sees only what has been presented, and the benchmarks later sample
  // through the paths recorded here.
  Level() {
    HostScene::SceneBuilder scene;
    scene.setFrameRate(24.0);
    for (int n = 0; n < kTransforms; ++n) {
      HostScene::Node& node = scene.node(scene.addNode("Node" + std::to_string(n)));
      for (int frame = 0; frame <= kFrames; frame += 30) {
        // Key times are in seconds at the 24 frames a second set above: frame 30 falls at 1.25 and
        // frame 3,000 at 125.
        const double time = frame / 24.0;
        // Adding n shifts the phase, so the nodes do not share one curve: node 5 at frame 30 has
        // the angle 0.35.
        const float angle = 0.01f * static_cast<float>(frame + n);
        node.positionKeys.keys.push_back({time, HostScene::Vec3(frame * 0.01f, sinf(angle), static_cast<float>(n))});
        // Half angles make this a unit quaternion that turns about z by angle.
        node.rotationKeys.keys.push_back({time, HostScene::Rotation(0, 0, sinf(angle / 2), cosf(angle / 2))});
      }
    }
    MayaHost::presentScene(scene.take());
    for (MItDag it; !it.isDone(); it.next()) {
      MDagPath path;
      it.getPath(path);
      builder_.addSampledTransform(J::Group(), MFnDependencyNode(path.node()).name(), path, 0, transforms_);
    }
  }
  // Forces a new file, which discards the presented scene without regard to unsaved changes. The
  // one Level is a function static, so this runs at program exit.
  ~Level() { MFileIO::newFile(true); }

  JBuilder& builder() { return builder_; }
  const std::vector<SampledTransform>& transforms() const { return transforms_; }

 private:
  JBuilder builder_;
  std::vector<SampledTransform> transforms_;
};

Level& level() {
  static Level made;
  return made;
}

// One set of tolerances serves the sampling and both reductions, so the two forms are compared at
// the same thresholds.
const Utils::Ref<JServerHelpers::AnimEps>& everyFrame() {
  static const Utils::Ref<JServerHelpers::AnimEps> tolerances = JServerHelpers::AnimEps::create(2, true);
  return tolerances;
}

// Thins the tracks in place. Times and values are passed together because sample i of one belongs
// to sample i of the other, and a removal has to keep them in step.
template <bool kLiteral>
void reduce(SampledTransform& sampled) {
  const JServerHelpers::AnimEps& tolerances = *everyFrame();
  if (kLiteral) {
    reduceByShifting(sampled.positionTimes, sampled.positions, tolerances.positionEps());
    reduceByShifting(sampled.rotationTimes, sampled.rotations, tolerances.rotationEps());
  } else {
    reduceSamples(sampled.positionTimes, sampled.positions, tolerances.positionEps());
    reduceSamples(sampled.rotationTimes, sampled.rotations, tolerances.rotationEps());
  }
}

// Counts positions and rotations separately: a transform with 3,001 of each adds 6,002.
size_t samplesOf(const std::vector<SampledTransform>& transforms) {
  size_t samples = 0;
  for (const SampledTransform& sampled : transforms) samples += sampled.positions.size() + sampled.rotations.size();
  return samples;
}

template <bool kLiteral>
void sampleAndReduce(benchmark::State& state) {
  // Builds the level before timing starts, since it is made on first use.
  level();
  size_t samples = 0, kept = 0;
  for (auto _ : state) {
    // Each pass starts from a fresh copy of the registered transforms, because gathering and
    // reducing change the vectors they are given. This copy is part of the measured time.
    std::vector<SampledTransform> transforms = level().transforms();
    level().builder().gatherRawSamples(*everyFrame(), transforms);
    // Counted before the reduction, which shrinks the same vectors; counted afterwards, it would
    // equal kept.
    samples = samplesOf(transforms);
    for (SampledTransform& sampled : transforms) reduce<kLiteral>(sampled);
    kept = samplesOf(transforms);
  }
  state.counters["samples"] = static_cast<double>(samples);
  state.counters["kept"] = static_cast<double>(kept);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples));
}

template <bool kLiteral>
void reduceOnly(benchmark::State& state) {
  // Sampling is done once ahead of the loop, so the loop measures the reduction by itself.
  std::vector<SampledTransform> sampledOnce = level().transforms();
  level().builder().gatherRawSamples(*everyFrame(), sampledOnce);
  const size_t samples = samplesOf(sampledOnce);
  for (auto _ : state) {
    // The copy restores the unreduced samples with the clock stopped; without it, later passes
    // would reduce tracks that are already thin.
    state.PauseTiming();
    std::vector<SampledTransform> transforms = sampledOnce;
    state.ResumeTiming();
    for (SampledTransform& sampled : transforms) reduce<kLiteral>(sampled);
    benchmark::DoNotOptimize(transforms.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples));
}

BENCHMARK(sampleAndReduce<false>)->Name("Sample500x3000/onePass")->Unit(benchmark::kMillisecond);
BENCHMARK(sampleAndReduce<true>)->Name("Sample500x3000/byShifting")->Unit(benchmark::kMillisecond);
BENCHMARK(reduceOnly<false>)->Name("Reduce500x3000/onePass")->Unit(benchmark::kMillisecond);
BENCHMARK(reduceOnly<true>)->Name("Reduce500x3000/byShifting")->Unit(benchmark::kMillisecond);

}  // namespace
