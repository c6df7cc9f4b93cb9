// CPU skinning of the Direct3D 8 driver: vertices per second of the plain routine against the SSE ones, for
// records of one, two and four weights.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "jdisplaydx8/skinning.h"

namespace {

// Runs one skinning routine over the same 4096 random records again and again, the routine coming
// to run as a function pointer. Scene is built before the timed loop and from a fixed seed, so the
// plain and SSE rows get equal input for equal weight counts.
constexpr unsigned int kVertices = 4096;
constexpr unsigned int kBones = 32;

struct Scene {
  explicit Scene(uint32_t weights) : records(kVertices), out(kVertices) {
    std::mt19937 random(8);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (auto& matrix : matrices) {
      for (float& element : matrix) element = value(random);
      matrix[3] = matrix[7] = matrix[11] = 0;
      matrix[15] = 1;
    }
    // The palette points into this object's own matrices, so a copied Scene would still point at
    // the source's.
    for (unsigned int b = 0; b < kBones; ++b) palette[b] = matrices[b];
    for (Draw::DX8SkinRecord& record : records) {
      record = Draw::DX8SkinRecord{};
      for (float& p : record.position) p = value(random);
      for (float& n : record.normal) n = value(random);
      record.weightCount = weights;
      for (uint32_t k = 0; k < weights; ++k) {
        record.weights[k] = 1.0f / static_cast<float>(weights);
        // Bone indices are packed one byte per weight, the first lowest: bones 5 and 17 give
        // 0x1105. The OR relies on the record being zeroed above.
        record.bones |= (random() % kBones) << (8 * k);
      }
    }
  }

  float matrices[kBones][16];
  const float* palette[kBones];
  std::vector<Draw::DX8SkinRecord> records;
  std::vector<Draw::DX8SkinnedVertex> out;
};

void run(benchmark::State& state, Draw::DX8SkinRoutine routine) {
  Scene scene(static_cast<uint32_t>(state.range(0)));
  for (auto _ : state) {
    routine(scene.records.data(), kVertices, scene.palette, scene.out.data());
    benchmark::DoNotOptimize(scene.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kVertices);
}

void BM_SkinPlain(benchmark::State& state) { run(state, Draw::skinPlain); }
void BM_SkinSSE(benchmark::State& state) {
  // One and two weights take the two-weight routine, four the general one.
  run(state, state.range(0) <= 2 ? Draw::skinSSETwoWeights : Draw::skinSSE);
}

BENCHMARK(BM_SkinPlain)->Arg(1)->Arg(2)->Arg(4);
BENCHMARK(BM_SkinSSE)->Arg(1)->Arg(2)->Arg(4);

}  // namespace
