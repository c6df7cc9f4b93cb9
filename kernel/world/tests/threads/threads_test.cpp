// The world on several threads: ray queries on shared meshes and clusters, built or built by the first query,
// answer as on one thread; the world's frame and its clients belong to the host thread and are refused on
// another with a report.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cluster_support.h"
#include "jkworld/client.h"
#include "jkworld/surface.h"
#include "jkworld/world.h"
#include "jsys/coop.h"
#include "jsys/report.h"
#include "mesh_shapes.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Vec3 = Maths::Vec3<float>;

constexpr unsigned int kThreads = 8;
constexpr unsigned int kRays = 150;
// Both the meshes and the cluster are queried with the same mask, so the answers differ only by
// geometry and thread.
constexpr unsigned int kMask = JtGeom::kFillBody | JtGeom::kFillWedge;

// What one query answered.
struct Answer {
  bool met = false;
  float dist = 0.0f;
  Vec3 point;
  Vec3 normal;
  unsigned int index = 0;
  const OIDInfo* surface = nullptr;
  const OIDInfo* geom = nullptr;

  // Floats are compared exactly, without a tolerance: the same query on the same data must take
  // the same path on each thread. Surface and geom are compared by identity.
  bool operator==(const Answer& other) const {
    return met == other.met && dist == other.dist && same(point, other.point) && same(normal, other.normal) &&
           index == other.index && surface == other.surface && geom == other.geom;
  }
  static bool same(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// The hit starts at the far limit 1e30, so that the first real hit is nearer. On a miss the other
// fields keep their defaults and are not read from the hit, so two misses with the same distance
// compare equal.
Answer ask(const JtGeom& geom, const Maths::Rayf& ray) {
  JtIntersection hit;
  hit.dist(1e30f);
  Answer answer;
  answer.met = geom.rayIntersect(ray, true, kMask, hit, 0.0f, 1e30f);
  answer.dist = hit.dist();
  if (!answer.met) return answer;
  answer.point = hit.point();
  answer.normal = hit.wedge().normal();
  answer.index = hit.index();
  answer.surface = hit.surface().info();
  answer.geom = hit.geom().info();
  return answer;
}

// Rays from all around towards the middle of the scene.
std::vector<Maths::Rayf> raysAtTheMiddle() {
  // The seed is fixed, so repeated runs of one build ask the same rays.
  std::mt19937 random(17);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<Maths::Rayf> rays;
  for (unsigned int i = 0; i < kRays; ++i) {
    const Vec3 from(unit(random) * 12, unit(random) * 12, unit(random) * 12);
    // Starting points lie within 12 units of the origin on each axis and targets within 3, so the
    // rays cross the middle at many angles, where the shapes are.
    Vec3 direction = Vec3(unit(random) * 3, unit(random) * 3, unit(random) * 3) - from;
    rays.emplace_back(from, direction.normalize());
  }
  return rays;
}

// A mesh of a sphere and a soup of triangles on one surface; up to date only when asked.
JtProtector<JtMesh> sphereAndSoup(const JtOIDRef<JtSurface>& surface, bool upToDate) {
  JtProtector<JtMesh> mesh(new JtMesh);
  mesh->addSurface(surface);
  MeshShapes::addSphere(*mesh, 10, 14, 3.0f);
  MeshShapes::addSoup(*mesh, 300, 8.0f, 1.0f, 5);
  // Asking for the box brings the mesh up to date. Without it the mesh keeps `kNeedsInit`, and the
  // first ray query has to build the tree.
  if (upToDate) mesh->box();
  return mesh;
}

// A cluster of rotated, scaled boxes on a chain of items.
JtProtector<JtCluster> boxCluster() {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> at(-5.0f, 5.0f);
  std::uniform_real_distribution<float> size(1.0f, 3.0f);
  JtProtector<JtCluster> cluster(new JtCluster);
  for (unsigned int i = 0; i < 50; ++i) {
    // Item 0 is the root, marked by 0xFFFF. Each later item takes a parent from 0 to i - 1, so a
    // parent exists before its child and no cycle can form. Offsets from a parent are scaled by
    // 0.3, to at most 1.5 instead of 5 on an axis, which keeps long chains near the middle.
    const unsigned short parent = i == 0 ? 0xFFFF : static_cast<unsigned short>(random() % i);
    cluster->addItem(Vec3(at(random), at(random), at(random)) * (parent == 0xFFFF ? 1.0f : 0.3f),
                     Vec3(size(random), size(random), size(random)),
                     ClusterTest::turn(Vec3(at(random), at(random), 1.0f), at(random)), parent);
    EXPECT_EQ(cluster->add(i, ClusterTest::unitBox()), 0u);
  }
  // The cluster is brought up to date here, on one thread, before it is shared.
  cluster->box();
  return cluster;
}

// Runs the body on kThreads threads at once and joins them.
void onThreads(const std::function<void()>& body) {
  // The counter acts as a starting gate: each thread adds one and spins until all eight have
  // arrived, so the bodies overlap instead of running one after another. Capturing by reference
  // works because the threads are joined before this function returns.
  std::atomic<unsigned int> ready{0};
  std::vector<std::thread> threads;
  for (unsigned int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      body();
    });
  }
  for (std::thread& thread : threads) thread.join();
}

TEST(WorldThreads, RaysOnSharedMeshesAndClustersAnswerAsOnOneThreadAndALazyTreeIsBuiltOnce) {
  const JtProtector<JtSurface> surface(new JtSurface);
  const JtOIDRef<JtSurface> surfaceRef(surface->JtStorableBase::self());
  const JtProtector<JtMesh> built = sphereAndSoup(surfaceRef, true);
  // The reference answers come from this twin. Asking `lazy` itself for them would build its tree
  // before the threads start.
  const JtProtector<JtMesh> twin = sphereAndSoup(surfaceRef, true);
  const JtProtector<JtMesh> lazy = sphereAndSoup(surfaceRef, false);
  ASSERT_NE(lazy->meshFlags() & JtMesh::kNeedsInit, 0u) << "the first query builds the tree";
  const JtProtector<JtCluster> cluster = boxCluster();
  // The cluster's geoms stay in memory while the threads ask.
  std::vector<JtProtectorBase> geoms;
  // The protectors are kept in the vector because dropping them would let the geoms be released
  // during the queries.
  for (unsigned int i = 0; i < cluster->geomMap().geomCount(); ++i) geoms.push_back(cluster->geomMap().geom(i).demand());

  const std::vector<Maths::Rayf> rays = raysAtTheMiddle();
  std::vector<Answer> meshAnswers, clusterAnswers;
  unsigned int meshHits = 0, clusterHits = 0;
  for (const Maths::Rayf& ray : rays) {
    meshAnswers.push_back(ask(*twin, ray));
    clusterAnswers.push_back(ask(*cluster, ray));
    meshHits += meshAnswers.back().met;
    clusterHits += clusterAnswers.back().met;
  }
  // If nearly all rays missed, equal answers would prove little. More than 150 / 4 = 37 must hit
  // the mesh and more than 15 the cluster.
  ASSERT_GT(meshHits, kRays / 4);
  ASSERT_GT(clusterHits, kRays / 10);

  std::atomic<unsigned int> wrong{0};
  onThreads([&] {
    unsigned int mine = 0;
    for (unsigned int i = 0; i < rays.size(); ++i) {
      // The lazy mesh is asked first, so on the first ray all the threads can find the tree still
      // unbuilt and compete to build it.
      mine += !(ask(*lazy, rays[i]) == meshAnswers[i]);
      mine += !(ask(*built, rays[i]) == meshAnswers[i]);
      mine += !(ask(*cluster, rays[i]) == clusterAnswers[i]);
    }
    // Each thread counts its own mismatches and adds them once, so the shared counter does not
    // order the threads during the queries.
    wrong.fetch_add(mine);
  });
  EXPECT_EQ(wrong.load(), 0u) << "of " << kThreads * kRays * 3 << " answers";
  EXPECT_EQ(lazy->meshFlags() & JtMesh::kNeedsInit, 0u);
  // The twin has the same shapes, so an equal node count shows that the tree was not built into
  // twice.
  EXPECT_EQ(lazy->treeNodes().count(), twin->treeNodes().count());
}

// The host thread's work asked on another thread, with jsys's reports recorded.
std::vector<std::string> reports;
// The hook is a plain function without a context argument, so it records into a global. No lock is
// needed, because the caller reads the list only after joining the thread.
void recordReport(const char* text) { reports.emplace_back(text); }

void onAnotherThread(const std::function<void()>& body) {
  // The calling thread is made the host first, which makes the new thread a foreign one. The join
  // comes before the old hook is put back, so that reports from the thread still reach the
  // recorder.
  JIF_HostTasksCoop(nullptr);
  reports.clear();
  const JIF_ReportHook previous = JIF_SetReportHook(recordReport);
  std::thread(body).join();
  JIF_SetReportHook(previous);
}

TEST(WorldThreads, TheFrameAndTheClientsAreRefusedOnAnotherThreadWithAReport) {
  JtWorld* world = JtWorld::theWorld();
  JtClient client(nullptr, nullptr, "elsewhere");
  const unsigned int generation = world->generation();
  JtClient* const first = world->defaultClient();
  // Each of the three calls should be refused on its own and leave one report, in this order.
  onAnotherThread([&] {
    world->update(0.0f);
    world->add(&client);
    world->remove(first);
  });
  EXPECT_EQ(world->generation(), generation);
  EXPECT_EQ(world->defaultClient(), first);
  // The count is asserted before the reports are indexed.
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_NE(reports[0].find("JtWorld::update"), std::string::npos) << reports[0];
  EXPECT_NE(reports[1].find("JtWorld::add"), std::string::npos) << reports[1];
  EXPECT_NE(reports[2].find("JtWorld::remove"), std::string::npos) << reports[2];
  // The same call on the host thread advances the generation by one, so the refusal depended on
  // the thread and left the world usable.
  world->update(0.0f);
  EXPECT_EQ(world->generation(), generation + 1) << "the host thread still runs the frame";
}

}  // namespace
