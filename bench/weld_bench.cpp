// Welding 65,535 vertices of which half are duplicates: a sharing vertex array's addVertex against
// meshoptimizer's vertex remap over the same vertices, both finding the 32,768 distinct ones.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <random>
#include <vector>

#include "displayrecorder/recorder.h"
#include "jdraw/compiled_fvf.h"
#include "jdraw/renderer.h"
#include "jdraw/vertex_array.h"

namespace {

// Times two ways of finding duplicates in one shuffled vertex list, which is built on first use
// and shared by both benchmarks. One adds the vertices singly to a new vertex array from a shared
// renderer, the other hands the whole list to meshoptimizer. Each checks its count against
// kDistinct.
const unsigned int kVertices = 65535;
const unsigned int kDistinct = 32768;
// Must describe the same fields as Vertex, because addVertex is given a bare pointer to one. The
// shifted 1 asks for one texture coordinate set.
const unsigned int kFormat = Draw::CompiledFVF::kPosition | Draw::CompiledFVF::kNormal |
                             (1u << Draw::CompiledFVF::kTexCoordCountShift);

// Eight floats without padding; this matters because the remap compares whole vertices byte by
// byte.
struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
};

// Each distinct vertex once or twice, in a shuffled order.
const std::vector<Vertex>& vertices() {
  static const std::vector<Vertex> made = [] {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    std::vector<Vertex> distinct(kDistinct);
    for (Vertex& v : distinct) {
      // Normal and texture pair are constant, so the random position alone tells vertices apart.
      v = Vertex{{coordinate(random), coordinate(random), coordinate(random)}, {0, 0, 1}, {0.5f, 0.25f}};
    }
    std::vector<Vertex> all(distinct);
    // Adds 65,535 - 32,768 = 32,767 copies, so all but the last distinct vertex occur twice.
    all.insert(all.end(), distinct.begin(), distinct.begin() + (kVertices - kDistinct));
    std::shuffle(all.begin(), all.end(), random);
    return all;
  }();
  return made;
}

Draw::Renderer& renderer() {
  // The recording driver registers itself when its library loads.
  DisplayRecorder::Recorder::theRecorder().reset();
  static Utils::Ref<Draw::Renderer> made =
      Draw::Renderer::create(nullptr, "Bench", DisplayRecorder::Recorder::kDriverName, 64, 64, 32, false);
  return *made;
}

void BM_VertexArrayAddVertex(benchmark::State& state) {
  const std::vector<Vertex>& input = vertices();
  for (auto _ : state) {
    // A new array for each iteration, so that the first copy of a vertex is always new to it.
    Utils::Ref<Draw::VertexArray> array = renderer().createVertexArray(kFormat, 0);
    for (const Vertex& v : input) benchmark::DoNotOptimize(array->addVertex(&v));
    if (array->size() != kDistinct) state.SkipWithError("wrong number of distinct vertices");
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_VertexArrayAddVertex)->Unit(benchmark::kMillisecond);

void BM_MeshoptGenerateVertexRemap(benchmark::State& state) {
  const std::vector<Vertex>& input = vertices();
  std::vector<unsigned int> remap(kVertices);
  for (auto _ : state) {
    // With no index buffer the vertices are taken in sequence, so the index count equals the
    // vertex count.
    const size_t distinct =
        meshopt_generateVertexRemap(remap.data(), nullptr, kVertices, input.data(), kVertices, sizeof(Vertex));
    if (distinct != kDistinct) state.SkipWithError("wrong number of distinct vertices");
    benchmark::DoNotOptimize(remap.data());
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_MeshoptGenerateVertexRemap)->Unit(benchmark::kMillisecond);

}  // namespace
