// The 3ds Max exporter on a large scene: a generated glTF file of 10^6 textured triangles (100 meshes of 10^4
// under one zone) read, presented by the host and exported by the plug-in into a database in one process,
// against assimp reading the same file alone. The export's phases (load, validation, walk, save) are told
// apart by what the exporter asks of the host: the progress bar starts after the validation, is updated at
// every node of the walk (the scene's last node is an empty one, so its update marks the end of the meshes)
// and once more, its last step, after the save. assimp reads first, while the heap is still small, so that its peak is its own.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hostscene/read.h"
#include "maxsdk/host_state.h"
#include "maxsdk/plugin_library.h"
#include "maxsdk/prompter.h"
#include "maxsdk/scene_export.h"
#include "export_scene.h"
#include "maxsdk/scene_presentation.h"
#include "phase_meter.h"

namespace {

using ExportScene::kColumns;
using ExportScene::kMeshes;
using ExportScene::kRows;

using Clock = std::chrono::steady_clock;

// The host's scene as the exporter sees it, noting when the progress bar starts, is updated for the last two
// times and ends.
class TimedHost : public Interface {
 public:
  explicit TimedHost(MaxHost::Scene& scene) : scene_(scene) {}

  INode* GetRootNode() override { return scene_.GetRootNode(); }
  HWND GetMAXHWnd() override { return scene_.GetMAXHWnd(); }
  TimeValue GetTime() override { return scene_.GetTime(); }
  Interval GetAnimRange() override { return scene_.GetAnimRange(); }
  BOOL ProgressStart(const char* title, BOOL showBar, LPTHREAD_START_ROUTINE worker, void* argument) override {
    started = lastUpdate = Clock::now();
    return scene_.ProgressStart(title, showBar, worker, argument);
  }
  void ProgressUpdate(int percent, BOOL showPercent, const char* title) override {
    walkEnded = lastUpdate;
    lastUpdate = Clock::now();
    scene_.ProgressUpdate(percent, showPercent, title);
  }
  void ProgressEnd() override {
    ended = Clock::now();
    scene_.ProgressEnd();
  }
  BOOL GetCancel() override { return scene_.GetCancel(); }
  void SetCancel(BOOL cancel) override { scene_.SetCancel(cancel); }
  int GetMapDirCount(int kind) override { return scene_.GetMapDirCount(kind); }
  const char* GetMapDir(int i, int kind) override { return scene_.GetMapDir(i, kind); }
  int GetMapDirCount() override { return scene_.GetMapDirCount(); }
  const char* GetMapDir(int i) override { return scene_.GetMapDir(i); }
  int GetNumProperties(int propertySet) override { return scene_.GetNumProperties(propertySet); }
  int FindProperty(int propertySet, const PROPSPEC* name) override { return scene_.FindProperty(propertySet, name); }
  const PROPVARIANT* GetPropertyVariant(int propertySet, int index) override {
    return scene_.GetPropertyVariant(propertySet, index);
  }
  TSTR& GetCurFileName() override { return scene_.GetCurFileName(); }
  TSTR& GetCurFilePath() override { return scene_.GetCurFilePath(); }

  Clock::time_point started, walkEnded, lastUpdate, ended;

 private:
  MaxHost::Scene& scene_;
};

std::string lastLogLine(const std::string& path) {
  std::ifstream log(path);
  std::string line, last;
  while (std::getline(log, line)) last = line;
  return last;
}

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

struct Fixture {
  Fixture() : folder("jexport7-bench") {
    std::string error;
    plugin = MaxHost::PluginLibrary::load(JEXPORT7_PLUGIN, error);
    if (!plugin || !ExportScene::makeBase(JDS_PROGRAM, folder.file("base.j"))) return;
    ExportScene::writeScene(folder, folder.path() + "/base.j");
    ready = true;
  }
  ScratchFolder folder;
  std::unique_ptr<MaxHost::PluginLibrary> plugin;
  MaxHost::SilentPrompter prompter;
  bool ready = false;
};

Fixture& fixture() {
  static Fixture made;
  return made;
}

void BM_AssimpReadsTheSameFile(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("no scene");
    return;
  }
  const std::string scenePath = f.folder.path() + "/scene.gltf";
  for (auto _ : state) {
    Phase read = measure([&] {
      Assimp::Importer importer;
      const aiScene* scene = importer.ReadFile(scenePath, aiProcess_ValidateDataStructure);
      benchmark::DoNotOptimize(scene);
      if (!scene || scene->mNumMeshes != kMeshes) state.SkipWithError("assimp could not read the scene");
    });
    state.counters["peak_MB"] = read.peakMegabytes;
    state.counters["process_peak_MB"] = statusKilobytes("VmHWM") / 1024;
  }
}
BENCHMARK(BM_AssimpReadsTheSameFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ExportThroughTheHost(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("no plug-in, base database or scene");
    return;
  }
  const std::string scenePath = f.folder.path() + "/scene.gltf";
  MaxHost::setPrompter(&f.prompter);
  double load = 0, validation = 0, walk = 0, save = 0;
  for (auto _ : state) {
    const std::string output = f.folder.file("out.j");
    std::unique_ptr<HostScene::Scene> model;
    std::unique_ptr<MaxHost::Scene> scene;
    std::unique_ptr<TimedHost> host;
    int result = 0;
    Clock::time_point exportStart;
    const Phase whole = measure([&] {
      HostScene::Reading reading = HostScene::read(scenePath);
      if (!reading.scene) return;
      model = std::move(reading.scene);
      scene = MaxHost::presentScene(*model, {});
      scene->makeCurrent();
      host = std::make_unique<TimedHost>(*scene);
      exportStart = Clock::now();
      std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(f.plugin->classDesc(0)->Create(FALSE)));
      ExpInterface exportInterface;
      MaxHost::clearCancel();
      result = exporter->DoExport(output.c_str(), &exportInterface, host.get(), TRUE, 0);
    });
    if (result != 1) {
      state.SkipWithError(("the export failed: " + lastLogLine(f.folder.path() + "/JExport.log")).c_str());
      break;
    }
    load = whole.seconds - secondsBetween(exportStart, host->ended);
    validation = secondsBetween(exportStart, host->started);
    walk = secondsBetween(host->started, host->walkEnded);
    save = secondsBetween(host->walkEnded, host->lastUpdate);
    state.counters["peak_MB"] = whole.peakMegabytes;
    state.counters["process_peak_MB"] = statusKilobytes("VmHWM") / 1024;
    state.counters["database_MB"] = ExportScene::fileMegabytes(output);
  }
  MaxHost::setPrompter(nullptr);
  state.counters["load_s"] = load;
  state.counters["validation_s"] = validation;
  state.counters["walk_s"] = walk;
  state.counters["save_s"] = save;
  state.counters["triangles"] = kMeshes * kColumns * kRows * 2.0;
}
BENCHMARK(BM_ExportThroughTheHost)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();


}  // namespace
