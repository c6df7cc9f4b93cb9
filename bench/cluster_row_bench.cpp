// Opening the tree row of a cluster of 10^4 root transforms in the editor (a transform row for each root, with
// its design name and markups) against a plain walk of the cluster's transforms that collects the roots. The
// editor runs offscreen with the core and scene-data plug-ins loaded from their folders.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QtWidgets/QApplication>

#include <vector>

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/batch_prompter.h"
#include "jemanager/manager.h"
#include "jmaths/quat4f.h"
#include "jserver/cluster.h"
#include "jserver/database.h"
#include "jsys/config.h"
#include "own_configuration.h"
#include "scratch_folder.h"
#include "tree/tree_node_impl.h"
#include "tree/tree_view.h"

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

void BM_ClusterRowOpen(benchmark::State& state) {
  JEditor::JObjectItemBuilder* clusters = JEditor::findObjectItemBuilder(QStringLiteral("JtCluster"));
  if (!clusters) return state.SkipWithError("no cluster builder: the scene-data plug-in did not load");
  JEditor::TreeView view(nullptr, "TreeView", nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    auto* root = new JEditor::TreeNodeImpl(view, clusters->createConceptItem(theCluster));
    state.ResumeTiming();
    root->setOpen(true);
    state.PauseTiming();
    if (root->childCount() != kTransforms) state.SkipWithError("the row did not open");
    delete root;
    state.ResumeTiming();
  }
}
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
  OwnConfiguration configuration;
  ScratchFolder scratch("jkit-cluster-bench");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TEMP", scratch.path().c_str(), 1);
  JIF_PutConfigString("JEditor.Manager.PluginsPath", CORE_PLUGIN_FOLDER ";" JDATA_PLUGIN_FOLDER);
  // Nobody answers: a question the start-up asks gets its default.
  JEditor::BatchPrompter prompter;
  JEditor::Prompter::install(&prompter);
  JEditor::Manager::initQt(argc, argv);
  if (!JEditor::Manager::initialise(QString(), nullptr)) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  {
    const J::Database database =
        J::Database::open(scratch.file("rack.j").c_str(), J::Database::kReadModifyCreate);
    theCluster = makeCluster(database, kTransforms);
    benchmark::RunSpecifiedBenchmarks();
    theCluster = J::Cluster();
  }
  benchmark::Shutdown();
  JEditor::Manager::shutdown();
  JEditor::Prompter::install(nullptr);
  return 0;
}
