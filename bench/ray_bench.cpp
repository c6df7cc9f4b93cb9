// The primitive array's ray test over 20,000 triangles of a grid against a plain loop over the same triangles
// with the usual determinant test, both finding the nearest front-facing hit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "displayrecorder/recorder.h"
#include "jdraw/primitive_array.h"
#include "jdraw/renderer.h"
#include "jdraw/vertex_array.h"

namespace {

// With 101 points to a side, indices run to 10200; they are 16 bits wide, so 255 squares a side is
// the limit.
const int kSide = 100;  // 100 x 100 squares, two triangles each.

struct Grid {
  std::vector<Maths::Vec3<float>> positions;
  std::vector<uint16_t> indices;

  Grid() {
    for (int y = 0; y <= kSide; ++y) {
      for (int x = 0; x <= kSide; ++x) positions.emplace_back(float(x), float(y), 0.0f);
    }
    // Points were laid down row by row with x running fastest: at(3, 2) is 2 * 101 + 3 = 205.
    auto at = [](int x, int y) { return static_cast<uint16_t>(y * (kSide + 1) + x); };
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        // Both triangles wind counter-clockwise seen from above, so they face the rays that come
        // down from z = 10.
        indices.insert(indices.end(), {at(x, y), at(x + 1, y), at(x, y + 1)});
        indices.insert(indices.end(), {at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)});
      }
    }
  }
};

const Grid& grid() {
  static const Grid made;
  return made;
}

// The ray sinks 10 to the grid and drifts by 0.1 and -0.2, so it lands at 0.4, 0.4 within a
// square, inside its first triangle and clear of the edges. 97 and 89 share no factor, so 8633
// different rays pass before one repeats.
Maths::Rayf probe(int i) {
  const float x = float(i % 97) + 0.3f, y = float(i % 89) + 0.6f;
  return Maths::Rayf(Maths::Vec3<float>(x, y, 10.0f), Maths::Vec3<float>(0.01f, -0.02f, -1.0f));
}

void BM_PrimitiveArray(benchmark::State& state) {
  const Grid& g = grid();
  // The recording driver registers itself when its library loads.
  DisplayRecorder::Recorder::theRecorder().reset();
  Utils::Ref<Draw::Renderer> renderer =
      Draw::Renderer::create(nullptr, "Bench", DisplayRecorder::Recorder::kDriverName, 64, 64, 32, false);
  Utils::Ref<Draw::VertexArray> vertices =
      renderer->createVertexArray(Draw::CompiledFVF::kPosition, static_cast<unsigned int>(g.positions.size()));
  // Copied as one block, which needs the vertices to hold packed positions and nothing else.
  std::memcpy(vertices->lock(Draw::VertexArray::kRewrite), g.positions.data(),
              g.positions.size() * sizeof(g.positions[0]));
  vertices->unlock();
  Draw::PrimitiveArray array(Draw::kTriangles, 0);
  for (size_t i = 0; i < g.indices.size(); i += 3) array.add(g.indices[i], g.indices[i + 1], g.indices[i + 2]);
  Maths::Vec3<float> hit(0, 0, 0);
  int ray = 0;
  for (auto _ : state) {
    int index = -1;
    float distance = 1e30f;
    array.rayIntersect(*vertices, probe(ray++), index, distance, Draw::CompiledFVF::kPosition, &hit);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_PrimitiveArray);

// Nearest hit of triangles facing the ray by the edge-cross-product determinant test.
void BM_DeterminantLoop(benchmark::State& state) {
  const Grid& g = grid();
  int ray = 0;
  for (auto _ : state) {
    const Maths::Rayf r = probe(ray++);
    int index = -1;
    float distance = 1e30f;
    for (size_t i = 0; i < g.indices.size(); i += 3) {
      const Maths::Vec3<float>& a = g.positions[g.indices[i]];
      const Maths::Vec3<float> e1 = g.positions[g.indices[i + 1]] - a, e2 = g.positions[g.indices[i + 2]] - a;
      const Maths::Vec3<float> p = Maths::cross(r.direction(), e2);
      const float det = Maths::dot(e1, p);
      // det is positive just when the ray comes at the front, so backs and parallel triangles drop
      // out, and u and v can be compared with det undivided. Ray 0 on triangle 0 gives det 1, u
      // 0.4, v 0.4 and t 10.
      if (det <= 0.0f) continue;
      const Maths::Vec3<float> s = r.origin() - a;
      const float u = Maths::dot(s, p);
      if (u < 0.0f || u > det) continue;
      const Maths::Vec3<float> q = Maths::cross(s, e1);
      const float v = Maths::dot(r.direction(), q);
      if (v < 0.0f || u + v > det) continue;
      const float t = Maths::dot(e2, q) / det;
      // Drops hits at or behind the origin and those beyond the best so far; at equal distance the
      // later triangle wins.
      if (t < 0.001f || t > distance) continue;
      distance = t;
      index = static_cast<int>(i / 3);
    }
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_DeterminantLoop);

}  // namespace
