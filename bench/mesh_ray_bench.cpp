// Ray queries of meshes through their packed intersection tree, against a plain Moller-Trumbore loop over a flat
// array of the same triangles and against Embree 3 (one thread, rtcIntersect1) on the same triangles and rays;
// ray queries of clusters of such meshes (10^5 and 10^6 triangles) against Embree on the same triangles placed
// in one scene; the tree build against Embree's scene build; the cache-order optimisation that every save of a
// mesh runs. Meshes: a tessellated sphere and a soup of small triangles in random orientations, of about 100,
// 1k, 10k and 60k triangles.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <algorithm>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "jkworld/cluster.h"
#include "jkworld/intersection.h"
#include "jkworld/mesh.h"

namespace {

using Vec3 = Maths::Vec3<float>;

// The upper limit on distance given to the tree, the plain loop and Embree alike, and the starting
// value of the nearest hit.
const float kFar = 1e30f;
const unsigned int kRays = 4096;

// Adds a vertex and a wedge for one corner and returns the wedge's index, which triangleAdd takes.
// There is no lookup here for an earlier corner at the same place.
unsigned int cornerWedge(JtMesh& mesh, const Vec3& p, const Vec3& normal) {
  return mesh.addWedge(JtWedge(mesh.addVertex(p), Maths::Color4b(0xFFFFFFFFu), normal, Maths::Vec2<float>(0, 0)));
}

// Builds a sphere of radius 10 with its poles on the y axis, from quads split into two triangles
// wound to face outwards. The pole rows give one triangle a quad, so the total is 2 * segments *
// (rings - 1): 6 rings of 10 segments make 100, and 122 of 244 make 59,048.
void addSphere(JtMesh& mesh, unsigned int rings, unsigned int segments) {
  const float pi = 3.14159265f;
  auto wedge = [&](unsigned int ring, unsigned int segment) {
    const float theta = pi * static_cast<float>(ring) / static_cast<float>(rings);
    // The remainder brings the last column back to an angle of exactly 0, so the seam closes
    // without a rounding gap.
    const float phi = 2.0f * pi * static_cast<float>(segment % segments) / static_cast<float>(segments);
    const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    return cornerWedge(mesh, n * 10.0f, n);
  };
  for (unsigned int ring = 0; ring < rings; ++ring) {
    for (unsigned int segment = 0; segment < segments; ++segment) {
      const unsigned int a = wedge(ring, segment), b = wedge(ring, segment + 1);
      const unsigned int c = wedge(ring + 1, segment + 1), d = wedge(ring + 1, segment);
      // In the last ring c and d are both the lower pole, and in the first ring a and b are both
      // the upper one; the two conditions leave out the triangles that would have no area.
      if (ring + 1 < rings) mesh.triangleAdd(a, c, d, 0);
      if (ring > 0) mesh.triangleAdd(a, b, c, 0);
    }
  }
}

// Triangles between neighbouring points of a jittered grid, in random orientations and order.
void addSoup(JtMesh& mesh, unsigned int count, unsigned int seed = 17) {
  // The grid has 28 * 28 * 28 = 21,952 points, and point x, y, z has the index x + y * 28 + z *
  // 784.
  const int side = 28;
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
  std::vector<unsigned int> wedges(side * side * side);
  for (int i = 0; i < side * side * side; ++i) {
    // The index is split back into grid coordinates: 1000 gives 20, 7 and 1, as 20 + 7 * 28 + 784
    // = 1000.
    const Vec3 p(static_cast<float>(i % side) + jitter(random), static_cast<float>(i / side % side) + jitter(random),
                 static_cast<float>(i / (side * side)) + jitter(random));
    // Moves the grid's origin and scales it so that coordinates run from about -10 to 10, close to
    // the sphere's size; the same rays then suit both shapes.
    wedges[i] = cornerWedge(mesh, (p - Vec3(side / 2.0f, side / 2.0f, side / 2.0f)) * (20.0f / side), Vec3(0, 0, 1));
  }
  // Cells stay between 1 and 26, so a step of -1 to 1 remains within the indices 0 to 27.
  std::uniform_int_distribution<int> cell(1, side - 2);
  std::uniform_int_distribution<int> step(-1, 1);
  // The loop counts the triangles the mesh holds, not the attempts. Steps are drawn independently
  // and may be zero, so a triple can name the same wedge twice.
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

// A mesh with the rays shot at it. Empty rays mean that the entry has not been built yet, which is
// what sceneOf tests.
struct Scene {
  OpenMesh mesh;
  std::vector<Maths::Rayf> rays;
};

// The number of mesh sizes; the tables in sceneOf and the arguments made by shapesAndSizes both
// depend on it.
const int kSizes = 4;

std::vector<Maths::Rayf> raysAround(float radius, float spread) {
  std::vector<Maths::Rayf> rays;
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (unsigned int i = 0; i < kRays; ++i) {
    Vec3 from(unit(random), unit(random), unit(random));
    from.normalize();
    from *= radius;
    Vec3 direction = Vec3(unit(random) * spread, unit(random) * spread, unit(random) * spread) - from;
    direction.normalize();
    rays.push_back(Maths::Rayf(from, direction));
  }
  return rays;
}

// Returns the entry for shape 0 (sphere) or 1 (soup), building it on first use and keeping it for
// the whole run, so the tree, the plain loop and Embree are measured on the same triangles and
// rays.
Scene& sceneOf(int shape, int size) {
  static Scene scenes[2][kSizes];
  Scene& scene = scenes[shape][size];
  if (scene.rays.empty()) {
    const unsigned int counts[kSizes] = {100, 1000, 10000, 60000};
    // Rings and segments are chosen to come near the soup's counts: 16 and 32 give 960 triangles
    // against 1,000.
    const unsigned int rings[kSizes] = {6, 16, 50, 122};
    const unsigned int segments[kSizes] = {10, 32, 100, 244};
    if (shape == 0) {
      addSphere(scene.mesh, rings[size], segments[size]);
    } else {
      addSoup(scene.mesh, counts[size]);
    }
    scene.mesh.box();
    scene.rays = raysAround(30.0f, 8.0f);
  }
  return scene;
}

// The label carries the mesh's real triangle count, such as "sphere 960", not the nominal size.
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
      // A new record for each ray, with its distance set to the far limit, keeps one ray's hit
      // from affecting the next.
      JtIntersection hit;
      hit.dist(kFar);
      hits += scene.mesh.rayIntersect(ray, true, JtGeom::kFillWedge, hit, 0.0f, kFar) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRays);
  // Dividing by the iterations gives the hits of one pass over the rays, so the figures of
  // different benchmarks can be compared however many passes each ran.
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  labelOf(state);
}

// Nine floats a triangle, corners in counter-clockwise order seen from the front.
std::vector<float> flatTriangles(const JtMesh& mesh) {
  std::vector<float> flat;
  for (unsigned int i = 0; i < mesh.triangleCount(); ++i) {
    // Position i goes through the triangle list to reach the triangle; its corners then lead
    // through wedges to vertices.
    const JtTriangle t = mesh.triangle(mesh.triangleList(i));
    for (unsigned int corner = 0; corner < 3; ++corner) {
      const Vec3 p = mesh.vertex(mesh.wedge(t.wedge(corner)).vertex());
      flat.insert(flat.end(), {p.x, p.y, p.z});
    }
  }
  return flat;
}

// The nearest front-facing hit by Moller and Trumbore's test, as the tree's queries count only front faces.
bool plainNearest(const std::vector<float>& flat, const Maths::Rayf& ray, float& nearest) {
  // On entry nearest holds the distance to beat, and it is lowered at each closer hit. On a miss
  // it is left unchanged and the result is false.
  const float ox = ray.origin().x, oy = ray.origin().y, oz = ray.origin().z;
  const float dx = ray.direction().x, dy = ray.direction().y, dz = ray.direction().z;
  bool met = false;
  for (size_t i = 0; i < flat.size(); i += 9) {
    const float* c = &flat[i];
    const float e1x = c[3] - c[0], e1y = c[4] - c[1], e1z = c[5] - c[2];
    const float e2x = c[6] - c[0], e2y = c[7] - c[1], e2z = c[8] - c[2];
    const float px = dy * e2z - dz * e2y, py = dz * e2x - dx * e2z, pz = dx * e2y - dy * e2x;
    // The determinant is positive when the ray meets the front of the triangle, negative from
    // behind and near zero edge-on, so one comparison drops the last two.
    const float det = e1x * px + e1y * py + e1z * pz;
    if (det <= 1e-12f) continue;
    const float sx = ox - c[0], sy = oy - c[1], sz = oz - c[2];
    // u and v remain multiplied by det and are compared with det instead of 1, which puts off the
    // division until a hit is certain of its triangle. With det 2, u 0.5 and v 1, the sum 1.5 is
    // within 2, so the point is inside.
    const float u = sx * px + sy * py + sz * pz;
    if (u < 0.0f || u > det) continue;
    const float qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
    const float v = dx * qx + dy * qy + dz * qz;
    if (v < 0.0f || u + v > det) continue;
    const float t = (e2x * qx + e2y * qy + e2z * qz) / det;
    // Drops hits behind the origin and those no closer than the best so far; of two equal
    // distances, the first triangle keeps its place.
    if (t < 0.0f || t >= nearest) continue;
    nearest = t;
    met = true;
  }
  return met;
}

void BruteForceRays(benchmark::State& state) {
  const Scene& scene = sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // Flattened before the loop, so the timing covers the intersection tests and not the walk
  // through wedges and vertices.
  const std::vector<float> flat = flatTriangles(scene.mesh);
  unsigned int hits = 0;
  for (auto _ : state) {
    for (const Maths::Rayf& ray : scene.rays) {
      float nearest = kFar;
      hits += plainNearest(flat, ray, nearest) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRays);
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  labelOf(state);
}

// Builds and commits a scene with one triangle geometry from nine floats a triangle. The caller
// owns the scene returned and must release it.
RTCScene embreeScene(RTCDevice device, const std::vector<float>& flat) {
  const unsigned int count = static_cast<unsigned int>(flat.size() / 9);
  RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  float* positions = static_cast<float*>(
      rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * count));
  std::copy(flat.begin(), flat.end(), positions);
  unsigned int* indices = static_cast<unsigned int*>(
      rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned int), count));
  // Corners are not shared in the flat array, so the indices simply count up: triangle 2 uses
  // vertices 6, 7 and 8.
  for (unsigned int i = 0; i < 3 * count; ++i) indices[i] = i;
  rtcCommitGeometry(geometry);
  RTCScene scene = rtcNewScene(device);
  rtcAttachGeometry(scene, geometry);
  // The scene holds its own reference once the geometry is attached, so this one can be given up.
  rtcReleaseGeometry(geometry);
  rtcCommitScene(scene);
  return scene;
}

RTCScene embreeScene(RTCDevice device, const JtMesh& mesh) { return embreeScene(device, flatTriangles(mesh)); }

// The nearest hit of each ray; Embree's default build hits both faces, where the kit counts front faces only.
unsigned int embreeHits(RTCScene embree, const std::vector<Maths::Rayf>& rays) {
  unsigned int hits = 0;
  for (const Maths::Rayf& ray : rays) {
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
    // Embree leaves geomID as it was on a miss, so it has to be set to the invalid value before
    // the query. The zero left by the initialiser would read as a hit on geometry 0.
    query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(embree, &context, &query);
    hits += query.hit.geomID != RTC_INVALID_GEOMETRY_ID ? 1 : 0;
  }
  return hits;
}

void EmbreeRays(benchmark::State& state) {
  const Scene& scene = sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // The device is limited to one thread. The scene is built before the loop, so its cost stays out
  // of the ray figures.
  RTCDevice device = rtcNewDevice("threads=1");
  RTCScene embree = embreeScene(device, scene.mesh);
  unsigned int hits = 0;
  for (auto _ : state) hits += embreeHits(embree, scene.rays);
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRays);
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  labelOf(state);
  rtcReleaseScene(embree);
  rtcReleaseDevice(device);
}

// A cluster of ten different soups of 10^4 triangles, each placed on 10 or 100 items of a grid in random
// orientations, and the same triangles placed in cluster space for Embree.
struct ClusterScene {
  std::vector<JtProtector<JtMesh>> meshes;
  JtProtector<JtCluster> cluster{new JtCluster};
  // The triangles of all the items after their matrices are applied, nine floats each.
  std::vector<float> placed;
  std::vector<Maths::Rayf> rays;
};

const unsigned int kClusterMeshes = 10;
// Soups are about 20 wide, so neighbours 24 apart are separate when upright, but a turned one can
// reach about 17 from its centre and overlap the next item's bounds.
const float kItemSpacing = 24.0f;

// Size 0 places ten items for 10^5 triangles, and size 1 a hundred for 10^6. As in sceneOf, the
// entry is made once, and filled rays mark it as ready.
ClusterScene& clusterOf(int size) {
  static ClusterScene scenes[2];
  ClusterScene& scene = scenes[size];
  if (!scene.rays.empty()) return scene;
  const unsigned int items = size == 0 ? 10 : 100;
  const unsigned int across = size == 0 ? 5 : 5, deep = size == 0 ? 1 : 4;
  for (unsigned int i = 0; i < kClusterMeshes; ++i) {
    scene.meshes.push_back(JtProtector<JtMesh>(new JtMesh));
    // A different seed for each mesh makes the ten soups differ.
    addSoup(*scene.meshes.back(), 10000, 100 + i);
    scene.meshes.back()->box();
  }
  std::mt19937 random(23);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (unsigned int i = 0; i < items; ++i) {
    // Items fill x first, then y, then z: item 57 in rows of 5 lands at 2, 1, 2.
    const Vec3 at(static_cast<float>(i % across), static_cast<float>(i / across % across),
                  static_cast<float>(i / (across * across)));
    Vec3 axis(unit(random), unit(random), unit(random));
    axis.normalize();
    const Maths::Quat4f orientation(axis, 3.14159265f * unit(random));
    const Vec3 centre((static_cast<float>(across) - 1.0f) * 0.5f, (static_cast<float>(across) - 1.0f) * 0.5f,
                      (static_cast<float>(deep) - 1.0f) * 0.5f);
    const unsigned int item =
        scene.cluster->addItem((at - centre) * kItemSpacing, Vec3(1.0f, 1.0f, 1.0f), orientation, 0xFFFF);
    // Meshes are dealt out in turn, so with a hundred items each soup is used ten times. The loop
    // that fills placed repeats the same remainder and must stay in step with it.
    scene.cluster->add(item, scene.meshes[i % kClusterMeshes]->self());
  }
  const Maths::Box3f bounds = scene.cluster->box();
  for (unsigned int i = 0; i < items; ++i) {
    // Using i here relies on addItem having numbered the items from 0 in the order they were
    // added.
    const Maths::Matrix4f matrix = scene.cluster->itemMatrix(i);
    const std::vector<float> local = flatTriangles(*scene.meshes[i % kClusterMeshes]);
    for (size_t j = 0; j < local.size(); j += 3) {
      const Vec3 p = Vec3(local[j], local[j + 1], local[j + 2]).transform(matrix);
      scene.placed.insert(scene.placed.end(), {p.x, p.y, p.z});
    }
  }
  const Vec3 extent = bounds.max - bounds.min;
  // Rays start at a distance equal to the box's full diagonal and aim within 0.4 of its longest
  // side: an extent of 120, 120, 96 gives a radius of about 195 and a spread of 48.
  scene.rays = raysAround(extent.modulus(), std::max(extent.x, std::max(extent.y, extent.z)) * 0.4f);
  return scene;
}

void clusterLabel(benchmark::State& state, const ClusterScene& scene) {
  state.SetLabel("cluster " + std::to_string(scene.placed.size() / 9));
}

void ClusterRays(benchmark::State& state) {
  const ClusterScene& scene = clusterOf(static_cast<int>(state.range(0)));
  unsigned int hits = 0;
  for (auto _ : state) {
    for (const Maths::Rayf& ray : scene.rays) {
      JtIntersection hit;
      hit.dist(kFar);
      hits += scene.cluster->rayIntersect(ray, true, JtGeom::kFillWedge, hit, 0.0f, kFar) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRays);
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  clusterLabel(state, scene);
}

void EmbreeClusterRays(benchmark::State& state) {
  const ClusterScene& scene = clusterOf(static_cast<int>(state.range(0)));
  RTCDevice device = rtcNewDevice("threads=1");
  // Embree receives the placed triangles as one flat geometry without instances, while the cluster
  // keeps ten meshes and a transform for each item.
  RTCScene embree = embreeScene(device, scene.placed);
  unsigned int hits = 0;
  for (auto _ : state) hits += embreeHits(embree, scene.rays);
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRays);
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  clusterLabel(state, scene);
  rtcReleaseScene(embree);
  rtcReleaseDevice(device);
}

void TreeBuild(benchmark::State& state) {
  // Taken as a non-const reference because the build changes the shared mesh, which other
  // benchmarks also use.
  Scene& scene = sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) scene.mesh.buildIntersectionTree();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * scene.mesh.triangleCount());
  labelOf(state);
}

void EmbreeBuild(benchmark::State& state) {
  const Scene& scene = sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  RTCDevice device = rtcNewDevice("threads=1");
  // A pass covers flattening the mesh, filling Embree's buffers, the build and the release.
  for (auto _ : state) rtcReleaseScene(embreeScene(device, scene.mesh));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * scene.mesh.triangleCount());
  labelOf(state);
  rtcReleaseDevice(device);
}

void Optimize(benchmark::State& state) {
  const Scene& scene = sceneOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    // optimize works on the mesh in place, so each pass gets a new copy, made with the clock
    // stopped; the shared scene keeps its original order.
    JtProtector<JtMesh> mesh(new JtMesh(scene.mesh));
    state.ResumeTiming();
    mesh->optimize();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * scene.mesh.triangleCount());
  labelOf(state);
}

// Registers eight pairs, with the shape as range(0) and the size as range(1), the order in which
// the benchmarks pass them to sceneOf.
void shapesAndSizes(benchmark::internal::Benchmark* b) {
  for (int shape = 0; shape < 2; ++shape) {
    for (int size = 0; size < kSizes; ++size) b->Args({shape, size});
  }
}

BENCHMARK(TreeRays)->Apply(shapesAndSizes);
BENCHMARK(BruteForceRays)->Apply(shapesAndSizes);
BENCHMARK(EmbreeRays)->Apply(shapesAndSizes);
// The argument is the size given to clusterOf: 0 for 10^5 triangles and 1 for 10^6.
BENCHMARK(ClusterRays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EmbreeClusterRays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TreeBuild)->Apply(shapesAndSizes);
BENCHMARK(EmbreeBuild)->Apply(shapesAndSizes);
// Runs on the largest sphere and the largest soup, size index 3.
BENCHMARK(Optimize)->Args({0, 3})->Args({1, 3});

}  // namespace
