// Vertex conversion through the compiled layouts against a plain loop written for each pair of formats, over
// 65,535 vertices: 0x745 (position, one blend weight, normal, two colours, one texture pair) into 0x703
// (position, reciprocal w, two colours, one texture pair), and 0x909 (position, two blend weights, primary
// colour, two texture pairs) into itself.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "jdraw/compiled_fvf.h"

namespace {

// Runs each pair of formats twice over the same generated words: once through convertVertex, with
// addresses worked out by two compiled layouts, and once through a hand-written loop over structs.
// The vectors are sized by the structs while the layouts index into them from the format code, so
// the two must agree on the stride. Both variants report time per vertex, which makes them
// directly comparable.
constexpr unsigned int kVertices = 65535;

struct Vertex745 {
  float position[3];
  float blend;
  float normal[3];
  uint32_t primary;
  uint32_t secondary;
  float uv[2];
};

struct Vertex703 {
  float position[3];
  float rhw;
  uint32_t primary;
  uint32_t secondary;
  float uv[2];
};

struct Vertex909 {
  float position[3];
  float blend[2];
  uint32_t primary;
  float uv[2][2];
};

// Eleven, eight and ten 4-byte words. Padding would move the vertices away from where the layouts
// look for them, and sourceVertices relies on whole words too.
static_assert(sizeof(Vertex745) == 44 && sizeof(Vertex703) == 32 && sizeof(Vertex909) == 40, "packed as laid out");

template <class T>
std::vector<T> sourceVertices() {
  std::vector<T> vertices(kVertices);
  float* words = reinterpret_cast<float*>(vertices.data());
  // Fills each word, colours included, with a float from 0 to 976. Vertex745 has 11 words, so
  // vertex 89 starts at word 979 and its x is 2.
  for (size_t i = 0; i < vertices.size() * sizeof(T) / sizeof(float); ++i) words[i] = static_cast<float>(i % 977);
  return vertices;
}

void reportPerVertex(benchmark::State& state) {
  // The rate counts 65,535 vertices an iteration and is then inverted to seconds per vertex: an
  // iteration of 1 ms shows as about 15.3 ns.
  state.counters["per_vertex"] = benchmark::Counter(static_cast<double>(kVertices),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

template <class From, class To>
void convertThroughLayouts(benchmark::State& state, unsigned int fromFormat, unsigned int toFormat) {
  const std::vector<From> source = sourceVertices<From>();
  std::vector<To> target(kVertices);
  // Both layouts are built before the loop, so the timing covers their use and not their
  // construction.
  const Draw::CompiledFVF from(fromFormat);
  const Draw::CompiledFVF to(toFormat);
  for (auto _ : state) {
    for (unsigned int i = 0; i < kVertices; ++i) {
      Draw::CompiledFVF::convertVertex(from, from.index(source.data(), i), to, to.index(target.data(), i));
    }
    // The target is never read, so its address is exposed and memory is marked as touched to keep
    // the compiler from dropping the stores.
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  reportPerVertex(state);
}

void BM_ConvertVertex_745_to_703(benchmark::State& state) {
  convertThroughLayouts<Vertex745, Vertex703>(state, 0x745, 0x703);
}

void BM_PlainLoop_745_to_703(benchmark::State& state) {
  const std::vector<Vertex745> source = sourceVertices<Vertex745>();
  std::vector<Vertex703> target(kVertices);
  for (auto _ : state) {
    for (unsigned int i = 0; i < kVertices; ++i) {
      const Vertex745& from = source[i];
      Vertex703& to = target[i];
      to.position[0] = from.position[0];
      to.position[1] = from.position[1];
      to.position[2] = from.position[2];
      // The source has no reciprocal w, so the field is set to zero; the blend weight and normal
      // have no place in the target and are left out.
      to.rhw = 0.0f;
      to.primary = from.primary;
      to.secondary = from.secondary;
      to.uv[0] = from.uv[0];
      to.uv[1] = from.uv[1];
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  reportPerVertex(state);
}

void BM_ConvertVertex_909_to_909(benchmark::State& state) {
  // With equal formats no field is dropped or filled in, so this measures a plain copy made
  // through the layouts.
  convertThroughLayouts<Vertex909, Vertex909>(state, 0x909, 0x909);
}

void BM_PlainLoop_909_to_909(benchmark::State& state) {
  const std::vector<Vertex909> source = sourceVertices<Vertex909>();
  std::vector<Vertex909> target(kVertices);
  for (auto _ : state) {
    for (unsigned int i = 0; i < kVertices; ++i) {
      const Vertex909& from = source[i];
      Vertex909& to = target[i];
      to.position[0] = from.position[0];
      to.position[1] = from.position[1];
      to.position[2] = from.position[2];
      to.primary = from.primary;
      to.uv[0][0] = from.uv[0][0];
      to.uv[0][1] = from.uv[0][1];
      to.uv[1][0] = from.uv[1][0];
      to.uv[1][1] = from.uv[1][1];
      to.blend[0] = from.blend[0];
      to.blend[1] = from.blend[1];
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  reportPerVertex(state);
}

BENCHMARK(BM_ConvertVertex_745_to_703);
BENCHMARK(BM_PlainLoop_745_to_703);
BENCHMARK(BM_ConvertVertex_909_to_909);
BENCHMARK(BM_PlainLoop_909_to_909);

}  // namespace
