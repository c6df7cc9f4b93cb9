// Opening the tree row of a group of 10^4 instances in the editor (the group builder's children, then a row
// for each through the object helper) against a plain walk of the group's instances that makes their
// concepts. The editor runs offscreen with the core and scene-data plug-ins loaded from their folders.
#include <benchmark/benchmark.h>

#include "editor_main.h"
#include "jserver/concept.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/list.h"
#include "jserver/mesh.h"
#include "jserver/zone.h"
#include "row_open_bench.h"

namespace {

J::Group theCrowd;

// A group of that many instances of one mesh, in a database of the run's own.
J::Group makeCrowd(const J::Database& database, int count) {
  const J::Zone zone = J::Zone::create("bench", database);
  const J::Group crowd = J::Group::create("crowd", zone.root(), database);
  const J::Mesh mesh = J::Mesh::create("PEBBLE", database);
  for (int index = 0; index < count; ++index) {
    J::Instance::create(QStringLiteral("pebble %1").arg(index).toUtf8().constData(), mesh, crowd, database);
  }
  return crowd;
}

void BM_GroupRowOpen(benchmark::State& state) {
  timeRowOpen(state, "JtMover", theCrowd, int(theCrowd.instances().size()));
}
BENCHMARK(BM_GroupRowOpen)->Unit(benchmark::kMillisecond);

void BM_PlainInstanceWalk(benchmark::State& state) {
  for (auto _ : state) {
    Utils::Vector<J::Concept> concepts;
    const J::List instances = theCrowd.instances();
    for (unsigned int index = 0; index < instances.size(); ++index) concepts.add(J::Concept(instances.at(index)));
    benchmark::DoNotOptimize(concepts.count());
  }
}
BENCHMARK(BM_PlainInstanceWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return editorMain(argc, argv, "jkit-group-bench", CORE_PLUGIN_FOLDER ";" JDATA_PLUGIN_FOLDER,
                    [](const ScratchFolder& scratch) {
                      const J::Database database =
                          J::Database::open(scratch.file("crowd.j").c_str(), J::Database::kReadModifyCreate);
                      theCrowd = makeCrowd(database, 10000);
                      benchmark::RunSpecifiedBenchmarks();
                      theCrowd = J::Group();
                    });
}
