// The world's frame as it grows: update plus updateScope over 10^3 to 5 x 10^4 movers, each carrying a body,
// spread over a chain of up to 100 cells joined by portals, one tenth of them moving every frame and one in a
// hundred watched in pairs; against a plain loop that moves the same tenth, rebuilds their matrices and
// transforms their boxes by them (the movers that stand still keep matrix and box). The loader runs one service
// per frame; the longest is reported, and so is the time the scene took to set up. The world is timed once its
// update scope holds every moving mover, and both sides report how many movers moved.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "jkflow/msg_sender.h"
#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/client.h"
#include "jkworld/geom.h"
#include "jkworld/intersection.h"
#include "jkworld/mover.h"
#include "jkworld/portal.h"
#include "jkworld/scope.h"
#include "jkworld/world.h"

namespace {

using Vec = Maths::Vec3<float>;

const unsigned int kMoversPerCell = 500;
const unsigned int kMostCells = 100;
const float kFrame = 1.0f / 60.0f;
const Maths::Quat4f kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

class BoxGeom : public JtGeom {
 public:
  BoxGeom() : JtGeom(JtGeomCaps::kVisible | JtGeomCaps::kIntersectable | JtGeomCaps::kBoundsEvent) {}
  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override {
    return defaultRayIntersect(ray, nearest, mode, hit, near, far);
  }
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override {
    return defaultSphereIntersect(sphere, hit);
  }
  void preLoad(JtSimpleLoadObject*) override {}
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  Maths::Box3f box() const override { return Maths::Box3f(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f); }
  void disabled(bool, JtBody*) override {}
};

// What the plain loop keeps of one mover: its transform, its motion and its world box.
struct PlainMover {
  Vec position;
  Vec velocity;
  Maths::Quat4f orientation;
  Maths::Quat4f spin;
  bool dynamic;
  Maths::Box3f box;
};

struct Scene {
  explicit Scene(unsigned int n) {
    const unsigned int cellCount = std::clamp(n / kMoversPerCell, 1u, kMostCells);
    for (unsigned int i = 0; i < cellCount; ++i) cells.push_back(JtProtector<JtCell>(new JtCell(0u)));
    for (unsigned int i = 0; i + 1 < cellCount; ++i) joinCells(i);
    std::mt19937 random(n);
    std::uniform_real_distribution<float> at(0.0f, 60.0f);
    std::uniform_real_distribution<float> speed(-1.0f, 1.0f);
    for (unsigned int i = 0; i < n; ++i) {
      JtProtector<JtMover> mover(new JtMover);
      mover->parent(cells[i % cellCount]->root(), false, false);
      const Vec position(at(random), at(random), at(random));
      mover->position(JtOIDRef<JtMover>(), position);
      PlainMover plain{position, Vec(0.0f, 0.0f, 0.0f), kIdentity, kIdentity, i % 10 == 0, Maths::Box3f()};
      if (plain.dynamic) {
        plain.velocity = Vec(speed(random), speed(random), speed(random));
        mover->velocity(JtOIDRef<JtMover>(), plain.velocity);
        mover->rotation(0.5f);
        plain.spin.setRotation(Vec(0.0f, 0.0f, 1.0f), 0.5f * kFrame);
      }
      bodies.push_back(JtProtector<JtBody>(new JtBody(mover->self(), geom->self())));
      movers.push_back(mover);
      plainMovers.push_back(plain);
    }
    for (unsigned int i = 0; i + 1 < n; i += 200) world->addPair(bodies[i], bodies[i + 1]);
    for (unsigned int i = 0; i < n; i += 10) movers[i]->markDynamic(true, false);

    world->add(&client);
    centre = JtProtector<JtMover>(new JtMover);
    centre->parent(cells[cellCount / 2]->root(), false, false);
    scope = (new JtScope(centre->self(), cellCount))->self();
    world->loadTask().started(true);
    world->updateScopeCells();
  }

  ~Scene() {
    world->loadTask().flush();
    world->loadTask().started(false);
    world->remove(&client);
    for (unsigned int i = 0; i + 1 < bodies.size(); i += 200) world->removePair(bodies[i], bodies[i + 1]);
    // Children are a singly linked list with the latest at its head: the latest leaves first, so that
    // none is looked for along its siblings.
    for (auto mover = movers.rbegin(); mover != movers.rend(); ++mover) {
      (*mover)->parent(JtOIDRef<JtMover>(), false, false);
    }
    centre->parent(JtOIDRef<JtMover>(), false, false);
    world->updateScopeCells();
  }

  void joinCells(unsigned int i) {
    JtProtector<JtPortalInstance> forward(new JtPortalInstance(cells[i]->root(), portal->self()));
    JtProtector<JtPortalInstance> back(new JtPortalInstance(cells[i + 1]->root(), portal->self()));
    forward->neighbour(back->self());
    back->neighbour(forward->self());
    portals.push_back(forward);
    portals.push_back(back);
  }

  // One frame of the world with the delivery of its messages, and the time of its loader service.
  std::chrono::nanoseconds frame() {
    world->update(kFrame);
    world->updateScope(kFrame);
    const auto start = std::chrono::steady_clock::now();
    world->loadTask().service();
    const auto serviced = std::chrono::steady_clock::now() - start;
    JtMsgSender::theSender().pump();
    return serviced;
  }

  // The same movers the plain way: the moving ones integrate, and their matrices are rebuilt and their boxes
  // transformed by them.
  void plainFrame() {
    const Maths::Box3f local = geom->box();
    for (PlainMover& mover : plainMovers) {
      if (!mover.dynamic) continue;
      mover.position = mover.position + mover.velocity * kFrame;
      mover.orientation *= mover.spin;
      Maths::Matrix4f matrix;
      matrix.setRotation(mover.orientation);
      matrix.position(mover.position);
      mover.box = local.transform(matrix);
    }
  }

  unsigned int movingCount() const {
    return static_cast<unsigned int>(std::count_if(plainMovers.begin(), plainMovers.end(),
                                                   [](const PlainMover& mover) { return mover.dynamic; }));
  }

  // The moving movers in the cells of the world's update scope.
  unsigned int movingInScope() const {
    std::vector<bool> cellInScope;
    for (const JtProtector<JtCell>& cell : cells) cellInScope.push_back(world->inScope(cell->self()));
    unsigned int count = 0;
    for (size_t i = 0; i < movers.size(); ++i) count += plainMovers[i].dynamic && cellInScope[i % cells.size()] ? 1 : 0;
    return count;
  }

  std::vector<Vec> positions() const {
    std::vector<Vec> at;
    for (const JtProtector<JtMover>& mover : movers) at.push_back(mover->position());
    return at;
  }

  JtWorld* world = JtWorld::theWorld();
  JtProtector<BoxGeom> geom{new BoxGeom};
  JtProtector<JtPortal> portal{new JtPortal};
  std::vector<JtProtector<JtCell>> cells;
  std::vector<JtProtector<JtPortalInstance>> portals;
  std::vector<JtProtector<JtMover>> movers;
  std::vector<JtProtector<JtBody>> bodies;
  std::vector<PlainMover> plainMovers;
  JtClient client{nullptr, nullptr, "bench"};
  JtProtector<JtMover> centre;
  JtOIDRef<JtScope> scope;
};

// A fresh scene's update scope spreads from the centre's cell over some frames: the timed frames begin once
// every moving mover is in scope, as in a running level. The movers that moved over the timed frames are counted.
void BM_WorldFrame(benchmark::State& state) {
  constexpr unsigned int kMostWarmUpFrames = 1000;
  const auto begun = std::chrono::steady_clock::now();
  Scene scene(static_cast<unsigned int>(state.range(0)));
  const std::chrono::duration<double, std::milli> setUp = std::chrono::steady_clock::now() - begun;
  const unsigned int moving = scene.movingCount();
  unsigned int warmUp = 0;
  while (scene.movingInScope() < moving && warmUp < kMostWarmUpFrames) {
    scene.frame();
    ++warmUp;
  }
  if (scene.movingInScope() < moving) return state.SkipWithError("the update scope never took in every mover");
  const std::vector<Vec> before = scene.positions();
  std::chrono::nanoseconds longest{0};
  for (auto _ : state) longest = std::max(longest, scene.frame());
  const std::vector<Vec> after = scene.positions();
  unsigned int moved = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    moved += before[i].x != after[i].x || before[i].y != after[i].y || before[i].z != after[i].z ? 1 : 0;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["longest_service_us"] = std::chrono::duration<double, std::micro>(longest).count();
  state.counters["cells"] = static_cast<double>(scene.cells.size());
  state.counters["set_up_ms"] = setUp.count();
  state.counters["warm_up_frames"] = warmUp;
  state.counters["moving"] = moving;
  state.counters["moved"] = moved;
}

void BM_PlainLoop(benchmark::State& state) {
  Scene scene(static_cast<unsigned int>(state.range(0)));
  for (auto _ : state) {
    scene.plainFrame();
    benchmark::DoNotOptimize(scene.plainMovers.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["moved"] = scene.movingCount();
}

BENCHMARK(BM_WorldFrame)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
