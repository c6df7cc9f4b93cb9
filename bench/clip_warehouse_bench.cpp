// Opening the "Clips" row of the reusable assets in the editor with 10^4 clips of two MIME types (the clip
// warehouse's walk over the clips, a node per MIME type and a row for each clip) against a plain walk of the
// clips through the run time's object iterator that makes their concepts. The editor runs offscreen with the
// core and scene-data plug-ins loaded from their folders.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QtWidgets/QApplication>

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/batch_prompter.h"
#include "jemanager/manager.h"
#include "jserver/clip.h"
#include "jserver/concept.h"
#include "jserver/database.h"
#include "jserver/object_iterator.h"
#include "jsys/config.h"
#include "own_configuration.h"
#include "scratch_folder.h"
#include "tree/tree_node_impl.h"
#include "tree/tree_view.h"

namespace {

constexpr int kClips = 10000;

// Half the clips PNG images, half WAV sounds, in a database of the run's own.
void makeClips(const J::Database& database) {
  for (int index = 0; index < kClips; ++index) {
    const char* mimeType = index % 2 ? "audio/x-wav" : "image/png";
    J::Clip::create(QStringLiteral("CLIP_%1").arg(index).toUtf8().constData(), mimeType, database);
  }
}

int rowsBelow(JEditor::TreeNodeImpl& root) {
  int rows = 0;
  for (int index = 0; index < root.childCount(); ++index) rows += root.child(index)->childCount();
  return rows;
}

void BM_ClipsRowOpen(benchmark::State& state) {
  auto* clips = dynamic_cast<JEditor::JOIBCustomWarehouse*>(JEditor::findObjectItemBuilder(QStringLiteral("JtClip")));
  if (!clips) return state.SkipWithError("no clip builder: the scene-data plug-in did not load");
  JEditor::TreeView view(nullptr, "TreeView", nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    auto* root = new JEditor::TreeNodeImpl(view, clips->createWarehouse());
    state.ResumeTiming();
    root->setOpen(true);
    state.PauseTiming();
    if (root->childCount() != 2 || rowsBelow(*root) != kClips) state.SkipWithError("the row did not open");
    delete root;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClipsRowOpen)->Unit(benchmark::kMillisecond);

void BM_PlainClipWalk(benchmark::State& state) {
  for (auto _ : state) {
    Utils::Vector<J::Concept> concepts;
    for (J::ObjectIterator at = J::ObjectIterator::create(J::Clip::classType()); at.valid(); at.next()) {
      concepts.add(J::Concept(at.current()));
    }
    benchmark::DoNotOptimize(concepts.count());
  }
}
BENCHMARK(BM_PlainClipWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  OwnConfiguration configuration;
  ScratchFolder scratch("jkit-clip-warehouse-bench");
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
    const J::Database database = J::Database::open(scratch.file("clips.j").c_str(), J::Database::kReadModifyCreate);
    makeClips(database);
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  JEditor::Manager::shutdown();
  JEditor::Prompter::install(nullptr);
  return 0;
}
