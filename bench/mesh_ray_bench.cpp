// Ray queries of meshes through their packed intersection tree, against a test of every triangle and against
// Embree 3 on the same triangles and rays; the tree build against Embree's scene build; the cache-order
// optimisation that every save of a mesh runs. Meshes: a tessellated sphere and a soup of small triangles in
// random orientations, of about 1k, 10k and 60k triangles.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "jkworld/intersection.h"
#include "jkworld/mesh.h"

namespace {

using Vec3 = Maths::Vec3<float>;

const float kFar = 1e30f;
const unsigned int kRays = 4096;

unsigned int cornerWedge(JtMesh& mesh, const Vec3& p, const Vec3& normal) {
  return mesh.addWedge(JtWedge(mesh.addVertex(p), Maths::Color4b(0xFFFFFFFFu), normal, Maths::Vec2<float>(0, 0)));
}

void addSphere(JtMesh& mesh, unsigned int rings, unsigned int segments) {
  const float pi = 3.14159265f;
  auto wedge = [&](unsigned int ring, unsigned int segment) {
    const float theta = pi * static_cast<float>(ring) / static_cast<float>(rings);
    const float phi = 2.0f * pi * static_cast<float>(segment % segments) / static_cast<float>(segments);
    const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    return cornerWedge(mesh, n * 10.0f, n);
  };
  for (unsigned int ring = 0; ring < rings; ++ring) {
    for (unsigned int segment = 0; segment < segments; ++segment) {
      const unsigned int a = wedge(ring, segment), b = wedge(ring, segment + 1);
      const unsigned int c = wedge(ring + 1, segment + 1), d = wedge(ring + 1, segment);
      if (ring + 1 < rings) mesh.triangleAdd(a, c, d, 0);
      if (ring > 0) mesh.triangleAdd(a, b, c, 0);
    }
  }
}

// Triangles between neighbouring points of a jittered grid, in random orientations and order.
void addSoup(JtMesh& mesh, unsigned int count) {
  const int side = 28;
  std::mt19937 random(17);
  std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
  std::vector<unsigned int> wedges(side * side * side);
  for (int i = 0; i < side * side * side; ++i) {
    const Vec3 p(static_cast<float>(i % side) + jitter(random), static_cast<float>(i / side % side) + jitter(random),
                 static_cast<float>(i / (side * side)) + jitter(random));
    wedges[i] = cornerWedge(mesh, (p - Vec3(side / 2.0f, side / 2.0f, side / 2.0f)) * (20.0f / side), Vec3(0, 0, 1));
  }
  std::uniform_int_distribution<int> cell(1, side - 2);
  std::uniform_int_distribution<int> step(-1, 1);
  while (mesh.triangleCount() < count) {
    const int x = cell(random), y = cell(random), z = cell(random);
    auto neighbour = [&] { return wedges[(x + step(random)) + (y + step(random)) * side + (z + step(random)) * side * side]; };
    mesh.triangleAdd(wedges[x + y * side + z * side * side], neighbour(), neighbour(), 0);
  }
}

// Exposes the allocator, which the test of every triangle reads.
class OpenMesh : public JtMesh {
 public:
  using JtMesh::vertices;
};

struct Scene {
  OpenMesh mesh;
  std::vector<Maths::Rayf> rays;
};

Scene& sceneOf(int shape, int size) {
  static Scene scenes[2][3];
  Scene& scene = scenes[shape][size];
  if (scene.rays.empty()) {
    const unsigned int counts[3] = {1000, 10000, 60000};
    const unsigned int rings[3] = {16, 50, 122};
    if (shape == 0) {
      addSphere(scene.mesh, rings[size], 2 * rings[size]);
    } else {
      addSoup(scene.mesh, counts[size]);
    }
    scene.mesh.box();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (unsigned int i = 0; i < kRays; ++i) {
      Vec3 from(unit(random), unit(random), unit(random));
      from.normalize();
      from *= 30.0f;
      Vec3 direction = Vec3(unit(random) * 8.0f, unit(random) * 8.0f, unit(random) * 8.0f) - from;
      direction.normalize();
      scene.rays.push_back(Maths::Rayf(from, direction));
    }
  }
  return scene;
}

void labelOf(benchmark::State& state) {
  const char* shapes[2] = {"sphere", "soup"};
  state.SetLabel(std::string(shapes[state.range(0)]) + " " +
                 std::to_string(sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))).mesh.triangleCount()));
}

void TreeRays(benchmark::State& state) {
  const Scene& scene = sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  unsigned int hits = 0;
  for (auto _ : state) {
    for (const Maths::Rayf& ray : scene.rays) {
      JtIntersection hit;
      hit.dist(kFar);
      hits += scene.mesh.rayIntersect(ray, true, JtGeom::kFillWedge, hit, 0.0f, kFar) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRays);
  labelOf(state);
}

void BruteForceRays(benchmark::State& state) {
  const Scene& scene = sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const JtVertexAllocator& vertices = scene.mesh.vertices();
  unsigned int hits = 0;
  for (auto _ : state) {
    for (const Maths::Rayf& ray : scene.rays) {
      JtIntersection hit;
      hit.dist(kFar);
      bool met = false;
      for (unsigned int i = 0; i < scene.mesh.triangleCount(); ++i) {
        met = scene.mesh.triangle(scene.mesh.triangleList(i)).intersect(vertices, ray, 0, hit, 0.0f, kFar) || met;
      }
      hits += met ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRays);
  labelOf(state);
}

RTCScene embreeScene(RTCDevice device, const JtMesh& mesh) {
  RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  float* positions = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                                 3 * sizeof(float), mesh.vertexCount()));
  for (unsigned int i = 0; i < mesh.vertexCount(); ++i) {
    positions[3 * i] = mesh.vertex(i).x;
    positions[3 * i + 1] = mesh.vertex(i).y;
    positions[3 * i + 2] = mesh.vertex(i).z;
  }
  unsigned int* indices = static_cast<unsigned int*>(rtcSetNewGeometryBuffer(
      geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned int), mesh.triangleCount()));
  for (unsigned int i = 0; i < mesh.triangleCount(); ++i) {
    const JtTriangle t = mesh.triangle(mesh.triangleList(i));
    for (unsigned int corner = 0; corner < 3; ++corner) indices[3 * i + corner] = mesh.wedge(t.wedge(corner)).vertex();
  }
  rtcCommitGeometry(geometry);
  RTCScene scene = rtcNewScene(device);
  rtcAttachGeometry(scene, geometry);
  rtcReleaseGeometry(geometry);
  rtcCommitScene(scene);
  return scene;
}

void EmbreeRays(benchmark::State& state) {
  const Scene& scene = sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  RTCDevice device = rtcNewDevice("threads=1");
  RTCScene embree = embreeScene(device, scene.mesh);
  unsigned int hits = 0;
  for (auto _ : state) {
    for (const Maths::Rayf& ray : scene.rays) {
      RTCIntersectContext context;
      rtcInitIntersectContext(&context);
      RTCRayHit query{};
      query.ray.org_x = ray.origin().x;
      query.ray.org_y = ray.origin().y;
      query.ray.org_z = ray.origin().z;
      query.ray.dir_x = ray.direction().x;
      query.ray.dir_y = ray.direction().y;
      query.ray.dir_z = ray.direction().z;
      query.ray.tnear = 0.0f;
      query.ray.tfar = kFar;
      query.ray.mask = 0xFFFFFFFFu;
      query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
      rtcIntersect1(embree, &context, &query);
      hits += query.hit.geomID != RTC_INVALID_GEOMETRY_ID ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRays);
  labelOf(state);
  rtcReleaseScene(embree);
  rtcReleaseDevice(device);
}

void TreeBuild(benchmark::State& state) {
  Scene& scene = sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) scene.mesh.buildIntersectionTree();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * scene.mesh.triangleCount());
  labelOf(state);
}

void EmbreeBuild(benchmark::State& state) {
  const Scene& scene = sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  RTCDevice device = rtcNewDevice("threads=1");
  for (auto _ : state) rtcReleaseScene(embreeScene(device, scene.mesh));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * scene.mesh.triangleCount());
  labelOf(state);
  rtcReleaseDevice(device);
}

void Optimize(benchmark::State& state) {
  const Scene& scene = sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    JtProtector<JtMesh> mesh(new JtMesh(scene.mesh));
    state.ResumeTiming();
    mesh->optimize();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * scene.mesh.triangleCount());
  labelOf(state);
}

void shapesAndSizes(benchmark::internal::Benchmark* b) {
  for (int shape = 0; shape < 2; ++shape) {
    for (int size = 0; size < 3; ++size) b->Args({shape, size});
  }
}

BENCHMARK(TreeRays)->Apply(shapesAndSizes);
BENCHMARK(BruteForceRays)->Apply(shapesAndSizes);
BENCHMARK(EmbreeRays)->Apply(shapesAndSizes);
BENCHMARK(TreeBuild)->Apply(shapesAndSizes);
BENCHMARK(EmbreeBuild)->Apply(shapesAndSizes);
BENCHMARK(Optimize)->Args({0, 2})->Args({1, 2});

}  // namespace
