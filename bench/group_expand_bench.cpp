// Opening the tree row of a group of 10^4 instances in the editor (the group builder's children, then a row
// for each through the object helper) against a plain walk of the group's instances that makes their
// concepts. The editor runs offscreen with the core and scene-data plug-ins loaded from their folders.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QtWidgets/QApplication>

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/batch_prompter.h"
#include "jemanager/manager.h"
#include "jserver/concept.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/list.h"
#include "jserver/mesh.h"
#include "jserver/zone.h"
#include "jsys/config.h"
#include "own_configuration.h"
#include "scratch_folder.h"
#include "tree/tree_node_impl.h"
#include "tree/tree_view.h"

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
  JEditor::JObjectItemBuilder* groups = JEditor::findObjectItemBuilder(QStringLiteral("JtMover"));
  if (!groups) return state.SkipWithError("no group builder: the scene-data plug-in did not load");
  JEditor::TreeView view(nullptr, "TreeView", nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    auto* root = new JEditor::TreeNodeImpl(view, groups->createConceptItem(theCrowd));
    state.ResumeTiming();
    root->setOpen(true);
    state.PauseTiming();
    if (root->childCount() != int(theCrowd.instances().size())) state.SkipWithError("the row did not open");
    delete root;
    state.ResumeTiming();
  }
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
  OwnConfiguration configuration;
  ScratchFolder scratch("jkit-group-bench");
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
        J::Database::open(scratch.file("crowd.j").c_str(), J::Database::kReadModifyCreate);
    theCrowd = makeCrowd(database, 10000);
    benchmark::RunSpecifiedBenchmarks();
    theCrowd = J::Group();
  }
  benchmark::Shutdown();
  JEditor::Manager::shutdown();
  JEditor::Prompter::install(nullptr);
  return 0;
}
