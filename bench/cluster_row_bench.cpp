// Opening the tree row of a cluster of 10^4 root transforms in the editor (a transform row for each root, with
// its design name and markups) against a plain walk of the cluster's transforms that collects the roots. The
// editor runs offscreen with the core and scene-data plug-ins loaded from their folders.
#include <benchmark/benchmark.h>

#include <vector>

#include "editor_main.h"
#include "jmaths/quat4f.h"
#include "jserver/cluster.h"
#include "jserver/database.h"
#include "row_open_bench.h"

namespace {

constexpr int kTransforms = 10000;

J::Cluster theCluster;

// A cluster of that many root transforms, in a database of the run's own.
J::Cluster makeCluster(const J::Database& database, int count) {
  J::Cluster cluster = J::Cluster::create("rack", database);
  J::TransformIterator at = cluster.transforms();
  for (int index = 0; index < count; ++index) {
    at.add(Maths::Vec3<float>(float(index), 0.0f, 0.0f), Maths::Vec3<float>(1.0f, 1.0f, 1.0f),
           Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f));
  }
  return cluster;
}

void BM_ClusterRowOpen(benchmark::State& state) { timeRowOpen(state, "JtCluster", theCluster, kTransforms); }
BENCHMARK(BM_ClusterRowOpen)->Unit(benchmark::kMillisecond);

void BM_PlainTransformWalk(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<unsigned int> roots;
    unsigned int index = 0;
    unsigned int parent = 0;
    for (J::TransformIterator at = theCluster.transforms(); at.valid(); at.next(), ++index) {
      if (!at.getParent(parent)) roots.push_back(index);
    }
    benchmark::DoNotOptimize(roots.size());
  }
}
BENCHMARK(BM_PlainTransformWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return editorMain(argc, argv, "jkit-cluster-bench", CORE_PLUGIN_FOLDER ";" JDATA_PLUGIN_FOLDER,
                    [](const ScratchFolder& scratch) {
                      const J::Database database =
                          J::Database::open(scratch.file("rack.j").c_str(), J::Database::kReadModifyCreate);
                      theCluster = makeCluster(database, kTransforms);
                      benchmark::RunSpecifiedBenchmarks();
                      theCluster = J::Cluster();
                    });
}
