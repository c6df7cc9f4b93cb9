// A cell's body index against Boost.Geometry's R-tree and a plain loop over the same boxes, at 10^3, 10^4
// and 10^5 bodies: building, box queries, nearest and first-hit ray casts, a frame in which a tenth of the
// bodies move, and the rebuild at the close of that frame. Every body places a geom of its own box on one of
// a few hundred movers at the origin, so that rays test the same geoms whichever index found them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/geom.h"
#include "jkworld/intersection.h"
#include "jkworld/mover.h"
#include "jkworld/nbody.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Vec = Maths::Vec3<float>;
using Point = bg::model::point<float, 3, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Segment = bg::model::segment<Point>;
using Value = std::pair<Box, JtBody*>;
using RTree = bgi::rtree<Value, bgi::rstar<16>>;

// Body i hangs on mover i / 250, so 1000 bodies make 4 movers and 100000 make 400.
const unsigned int kBodiesPerMover = 250;
const float kRayLength = 40.0f;

// The box is all this geom has; its ray and sphere tests go to the defaults of JtGeom. The box
// stays as constructed, so a move in these benchmarks is a new box passed to an index, not a
// change to the geom.
class BoxGeom : public JtGeom {
 public:
  explicit BoxGeom(const Maths::Box3f& box)
      : JtGeom(JtGeomCaps::kVisible | JtGeomCaps::kIntersectable | JtGeomCaps::kCollider), box_(box) {}
  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override {
    return defaultRayIntersect(ray, nearest, mode, hit, near, far);
  }
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override {
    return defaultSphereIntersect(sphere, hit);
  }
  void preLoad(JtSimpleLoadObject*) override {}
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  Maths::Box3f box() const override { return box_; }
  void disabled(bool, JtBody*) override {}

 private:
  Maths::Box3f box_;
};

Box toBox(const Maths::Box3f& b) {
  return Box(Point(b.min.x, b.min.y, b.min.z), Point(b.max.x, b.max.y, b.max.z));
}

// The bounds are closed: boxes that only share a face count, such as 0 to 1 and 1 to 2 on one
// axis. The R-tree's intersects predicate counts them too, so the loop and the tree agree on what
// overlaps.
bool overlaps(const Maths::Box3f& a, const Maths::Box3f& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// N bodies of sizes 0.5 to 2 spread at a constant density, filed into a cell's index by its update; the same
// boxes in an R-tree and a vector; query boxes, rays and the moves of one frame.
struct Scene {
  // The seed is the size, so one build makes the same scene for a size on every run. Everything
  // below draws from the one generator in turn; adding or reordering a draw changes all that
  // follows it.
  explicit Scene(unsigned int n) {
    std::mt19937 random(n);
    // The volume grows with n, leaving 216 cubic units to a body: 1000 bodies give a side of 60.
    // Query results then stay about as large at every size.
    side = 6.0f * std::cbrt(static_cast<float>(n));
    std::uniform_real_distribution<float> at(0.0f, side);
    std::uniform_real_distribution<float> size(0.25f, 1.0f);
    auto boxAround = [&](const Vec& centre) {
      const Vec half(size(random), size(random), size(random));
      return Maths::Box3f(centre - half, centre + half);
    };
    for (unsigned int i = 0; i < n; ++i) {
      if (i % kBodiesPerMover == 0) {
        movers.emplace_back(new JtMover);
        movers.back()->parent(root->self(), false, false);
      }
      const Maths::Box3f box = boxAround(Vec(at(random), at(random), at(random)));
      geoms.emplace_back(new BoxGeom(box));
      bodies.emplace_back(new JtBody(movers.back()->self(), geoms.back()->self()));
    }
    cell->update(0.0f);
    for (const auto& body : bodies) {
      boxes.push_back(body->sweepBox());
      values.emplace_back(toBox(body->sweepBox()), &*body);
    }
    rtree = RTree(values.begin(), values.end());
    for (int q = 0; q < 256; ++q) {
      const Vec corner(at(random), at(random), at(random));
      // Bodies have a mean edge of 1.25, so away from the borders a query box of edge 8 meets
      // about (8 + 1.25)^3 / 216, or 3.7, of them.
      queries.emplace_back(corner, corner + Vec(8.0f, 8.0f, 8.0f));
      Vec direction(size(random) - 0.6f, size(random) - 0.6f, size(random) - 0.6f);
      // Unit length makes distances along the ray plain lengths, which kRayLength relies on.
      rays.emplace_back(Vec(at(random), at(random), at(random)), direction.normalize());
    }
    // moved and movedTo run in parallel: entry m is body 10 * m and its new box.
    for (unsigned int i = 0; i < n; i += 10) {
      moved.push_back(i);
      const Vec step(size(random) - 0.6f, size(random) - 0.6f, size(random) - 0.6f);
      // Both corners take the same step, so the size stays. A step of at most 0.4 on an axis is
      // shorter than the smallest edge, 0.5, so the new box overlaps the old one.
      movedTo.emplace_back(boxes[i].min + step, boxes[i].max + step);
    }
  }

  JtProtector<JtCell> cell{new JtCell(0u)};
  JtProtector<JtMover> root{cell->root().demand()};
  std::vector<JtProtector<JtMover>> movers;
  std::vector<JtProtector<BoxGeom>> geoms;
  std::vector<JtProtector<JtBody>> bodies;
  // boxes[i], values[i] and bodies[i] belong to the same body, and the benchmarks index them
  // together. values and rtree hold plain pointers, good only while bodies keeps the objects.
  std::vector<Maths::Box3f> boxes;
  std::vector<Value> values;
  RTree rtree;
  float side = 0.0f;
  std::vector<Maths::Box3f> queries;
  std::vector<Maths::Rayf> rays;
  std::vector<unsigned int> moved;
  std::vector<Maths::Box3f> movedTo;
};

// Makes the scene of a size on first request and keeps it to the end of the process, so the
// benchmarks of that size share it. Callers ask before their timed loop, which keeps the making
// out of the figures.
Scene& scene(unsigned int n) {
  static std::map<unsigned int, std::unique_ptr<Scene>> made;
  std::unique_ptr<Scene>& slot = made[n];
  if (!slot) slot.reset(new Scene(n));
  return *slot;
}

unsigned int sizeOf(const benchmark::State& state) { return static_cast<unsigned int>(state.range(0)); }

// Building ------------------------------------------------------------------------------------------------

void BM_Build_NBody(benchmark::State& state) {
  Scene& s = scene(sizeOf(state));
  for (auto _ : state) {
    JtNBTree tree;
    for (size_t i = 0; i < s.boxes.size(); ++i) tree.insert(JtBodyKey(s.boxes[i], &*s.bodies[i]));
    // The rebuild after the last insert is timed as part of the build.
    tree.rebuild();
    benchmark::DoNotOptimize(tree.root());
  }
}

void BM_Build_RTree(benchmark::State& state) {
  Scene& s = scene(sizeOf(state));
  for (auto _ : state) {
    RTree tree;
    for (const Value& v : s.values) tree.insert(v);
    benchmark::DoNotOptimize(tree.size());
  }
}

void BM_Build_RTreePacked(benchmark::State& state) {
  Scene& s = scene(sizeOf(state));
  for (auto _ : state) {
    RTree tree(s.values.begin(), s.values.end());
    benchmark::DoNotOptimize(tree.size());
  }
}

void BM_Build_Loop(benchmark::State& state) {
  Scene& s = scene(sizeOf(state));
  for (auto _ : state) {
    std::vector<std::pair<Maths::Box3f, JtBody*>> all;
    all.reserve(s.boxes.size());
    for (size_t i = 0; i < s.boxes.size(); ++i) all.emplace_back(s.boxes[i], &*s.bodies[i]);
    benchmark::DoNotOptimize(all.data());
  }
}

// Box queries ---------------------------------------------------------------------------------------------

bool countKey(const JtBodyKey&, void* data) {
  ++*static_cast<unsigned int*>(data);
  return true;
}

void BM_BoxQuery_NBody(benchmark::State& state) {
  Scene& s = scene(sizeOf(state));
  size_t q = 0;
  for (auto _ : state) {
    unsigned int found = 0;
    s.cell->nbody()->rangeQuery(s.queries[q++ % s.queries.size()], &countKey, &found);
    benchmark::DoNotOptimize(found);
  }
}

// An output iterator that counts the values and drops them, so the R-tree is not charged for
// storing results. A write through it comes down to the assignment operator, since dereference and
// increment return the object itself.
struct Counter {
  using value_type = Value;
  Counter& operator=(const Value&) {
    ++*count;
    return *this;
  }
  Counter& operator*() { return *this; }
  Counter& operator++() { return *this; }
  Counter& operator++(int) { return *this; }
  // A pointer, because the query may copy the iterator; copies then add to the same count.
  unsigned int* count;
};

void BM_BoxQuery_RTree(benchmark::State& state) {
  Scene& s = scene(sizeOf(state));
  size_t q = 0;
  for (auto _ : state) {
    unsigned int found = 0;
    s.rtree.query(bgi::intersects(toBox(s.queries[q++ % s.queries.size()])), Counter{&found});
    benchmark::DoNotOptimize(found);
  }
}

void BM_BoxQuery_Loop(benchmark::State& state) {
  Scene& s = scene(sizeOf(state));
  size_t q = 0;
  for (auto _ : state) {
    const Maths::Box3f& box = s.queries[q++ % s.queries.size()];
    unsigned int found = 0;
    for (const Maths::Box3f& b : s.boxes) found += overlaps(b, box) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
}

// Rays ----------------------------------------------------------------------------------------------------

void rayThroughIndex(benchmark::State& state, bool closest) {
  Scene& s = scene(sizeOf(state));
  size_t r = 0;
  for (auto _ : state) {
    JtIntersection hit;
    // The starting distance goes in through hit, as the call below takes no limit argument; the
    // other two also pass hit.dist(). A new hit for each pass keeps one ray's distance from
    // reaching the next.
    hit.dist(kRayLength);
    benchmark::DoNotOptimize(
        s.cell->nbody()->intersect(s.rays[r++ % s.rays.size()], closest, JtGeom::kFillBody, nullptr, hit));
  }
}

void rayThroughRTree(benchmark::State& state, bool closest) {
  Scene& s = scene(sizeOf(state));
  size_t r = 0;
  for (auto _ : state) {
    const Maths::Rayf& ray = s.rays[r++ % s.rays.size()];
    const Vec end = ray.origin() + ray.direction() * kRayLength;
    const Segment segment(Point(ray.origin().x, ray.origin().y, ray.origin().z), Point(end.x, end.y, end.z));
    JtIntersection hit;
    hit.dist(kRayLength);
    bool found = false;
    // The iterator finds matches as it advances, so the break below saves the rest of the search.
    // Matches come in no order of distance, so the nearest hit needs them all.
    for (auto it = s.rtree.qbegin(bgi::intersects(segment)); it != s.rtree.qend(); ++it) {
      // hit.dist() is read again for each body: once hit holds a distance of 12, the next body is
      // tried up to 12 and not 40.
      if (!it->second->rayIntersect(ray, closest, JtGeom::kFillBody, nullptr, hit, 0.0f, hit.dist())) continue;
      found = true;
      if (!closest) break;
    }
    benchmark::DoNotOptimize(found);
  }
}

void rayThroughLoop(benchmark::State& state, bool closest) {
  Scene& s = scene(sizeOf(state));
  size_t r = 0;
  for (auto _ : state) {
    const Maths::Rayf& ray = s.rays[r++ % s.rays.size()];
    JtIntersection hit;
    hit.dist(kRayLength);
    bool found = false;
    // A nearest ray, or one that misses, goes through all n bodies; a first-hit ray stops at the
    // first body hit in order of making, not of distance.
    for (const auto& body : s.bodies) {
      if (!body->rayIntersect(ray, closest, JtGeom::kFillBody, nullptr, hit, 0.0f, hit.dist())) continue;
      found = true;
      if (!closest) break;
    }
    benchmark::DoNotOptimize(found);
  }
}

void BM_RayNearest_NBody(benchmark::State& state) { rayThroughIndex(state, true); }
void BM_RayNearest_RTree(benchmark::State& state) { rayThroughRTree(state, true); }
void BM_RayNearest_Loop(benchmark::State& state) { rayThroughLoop(state, true); }
void BM_RayFirst_NBody(benchmark::State& state) { rayThroughIndex(state, false); }
void BM_RayFirst_RTree(benchmark::State& state) { rayThroughRTree(state, false); }
void BM_RayFirst_Loop(benchmark::State& state) { rayThroughLoop(state, false); }

// One frame's moves ---------------------------------------------------------------------------------------
// Each moved body's key goes from its box to its new one and back on the next frame. The index also finds
// the bodies its old and new boxes overlap, to pair and unpair them; the peers are asked the same two
// queries, so that all three do one frame's work.

struct MovingIndex {
  // Files the bodies in an index of its own, apart from the cell's. to differs from from only at
  // the moved bodies, which lets frame() swap the two whole.
  explicit MovingIndex(Scene& s) : scene(s), from(s.boxes) {
    Utils::Vector<JtBody*> l, e, k;
    for (size_t i = 0; i < s.boxes.size(); ++i) index.update(&*s.bodies[i], nullptr, &s.boxes[i], l, e, k);
    index.open();
    index.close(true);
    to = from;
    for (size_t m = 0; m < s.moved.size(); ++m) to[s.moved[m]] = s.movedTo[m];
  }
  // from holds the boxes the index has now. Updates run between open and close, then the swap
  // makes the boxes just filed the old ones of the next frame: body 0 goes from boxes[0] to
  // movedTo[0], and back one frame later.
  void frame() {
    Utils::Vector<JtBody*> leaving, entering, staying;
    index.open();
    for (unsigned int i : scene.moved) {
      leaving.clear();
      entering.clear();
      staying.clear();
      index.update(&*scene.bodies[i], &from[i], &to[i], leaving, entering, staying);
    }
    index.close(false);
    std::swap(from, to);
  }

  Scene& scene;
  JtNBody index;
  std::vector<Maths::Box3f> from;
  std::vector<Maths::Box3f> to;
};

void BM_Moves_NBody(benchmark::State& state) {
  MovingIndex moving(scene(sizeOf(state)));
  for (auto _ : state) moving.frame();
}

void BM_Moves_RTree(benchmark::State& state) {
  Scene& s = scene(sizeOf(state));
  // A tree of its own, since the moves would otherwise alter s.rtree for the query and ray
  // benchmarks.
  RTree tree(s.values.begin(), s.values.end());
  std::vector<Maths::Box3f> from = s.boxes;
  std::vector<Maths::Box3f> to = from;
  for (size_t m = 0; m < s.moved.size(); ++m) to[s.moved[m]] = s.movedTo[m];
  for (auto _ : state) {
    unsigned int found = 0;
    for (unsigned int i : s.moved) {
      JtBody* body = &*s.bodies[i];
      // Removal needs an equal value, box and pointer, so from[i] must be exactly what was last
      // inserted; the swap after each frame sees to that. Taken out before the queries, the body
      // does not find itself.
      tree.remove(Value(toBox(from[i]), body));
      tree.query(bgi::intersects(toBox(from[i])), Counter{&found});
      tree.query(bgi::intersects(toBox(to[i])), Counter{&found});
      tree.insert(Value(toBox(to[i]), body));
    }
    benchmark::DoNotOptimize(found);
    std::swap(from, to);
  }
}

void BM_Moves_Loop(benchmark::State& state) {
  Scene& s = scene(sizeOf(state));
  std::vector<Maths::Box3f> boxes = s.boxes;
  std::vector<Maths::Box3f> to = boxes;
  for (size_t m = 0; m < s.moved.size(); ++m) to[s.moved[m]] = s.movedTo[m];
  for (auto _ : state) {
    unsigned int found = 0;
    for (unsigned int i : s.moved) {
      // Both boxes are tested in one pass. With n = 1000 that is 100 moved bodies times 1000 boxes
      // times 2, or 200000 tests a frame; at 100000 bodies it is 2 * 10^9.
      for (const Maths::Box3f& b : boxes) found += (overlaps(b, boxes[i]) ? 1 : 0) + (overlaps(b, to[i]) ? 1 : 0);
      std::swap(boxes[i], to[i]);
    }
    benchmark::DoNotOptimize(found);
  }
}

// The rebuild at the close of a frame of moves: the index's tree against packing a new R-tree.

void BM_Rebuild_NBody(benchmark::State& state) {
  MovingIndex moving(scene(sizeOf(state)));
  for (auto _ : state) {
    state.PauseTiming();
    moving.frame();
    // frame() leaves the index closed; it is opened again here so that the close(true) below is
    // the only step timed.
    moving.index.open();
    state.ResumeTiming();
    moving.index.close(true);
  }
}

void BM_Rebuild_RTreePacked(benchmark::State& state) {
  Scene& s = scene(sizeOf(state));
  for (auto _ : state) {
    RTree tree(s.values.begin(), s.values.end());
    benchmark::DoNotOptimize(tree.size());
  }
}

// Stands after BENCHMARK(...) and chains onto the registration it returns; the semicolon comes
// from the line that uses it.
#define JT_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)

BENCHMARK(BM_Build_NBody) JT_SIZES;
BENCHMARK(BM_Build_RTree) JT_SIZES;
BENCHMARK(BM_Build_RTreePacked) JT_SIZES;
BENCHMARK(BM_Build_Loop) JT_SIZES;
BENCHMARK(BM_BoxQuery_NBody) JT_SIZES;
BENCHMARK(BM_BoxQuery_RTree) JT_SIZES;
BENCHMARK(BM_BoxQuery_Loop) JT_SIZES;
BENCHMARK(BM_RayNearest_NBody) JT_SIZES;
BENCHMARK(BM_RayNearest_RTree) JT_SIZES;
BENCHMARK(BM_RayNearest_Loop) JT_SIZES;
BENCHMARK(BM_RayFirst_NBody) JT_SIZES;
BENCHMARK(BM_RayFirst_RTree) JT_SIZES;
BENCHMARK(BM_RayFirst_Loop) JT_SIZES;
BENCHMARK(BM_Moves_NBody) JT_SIZES;
BENCHMARK(BM_Moves_RTree) JT_SIZES;
BENCHMARK(BM_Moves_Loop) JT_SIZES;
BENCHMARK(BM_Rebuild_NBody) JT_SIZES;
BENCHMARK(BM_Rebuild_RTreePacked) JT_SIZES;

}  // namespace
