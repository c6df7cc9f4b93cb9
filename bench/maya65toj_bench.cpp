// The Maya exporter on the large scene that the 3ds Max exporter's benchmark exports: the converter maya65ToJ
// run from the command line on the generated glTF file of 10^6 textured triangles, against assimp reading the
// same file alone in this process. The converter's time is the program's whole run (its reader's trial read in
// hostscene_read included); its peak is the largest resident set of the converter and of its reader, each
// taken from the operating system's account of the children that ended. assimp reads first, while the heap
// is still small, so that its peak is its own.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <assimp/Importer.hpp>
#include <string>
#include <vector>

#include "export_scene.h"
#include "phase_meter.h"

namespace {

struct Fixture {
  Fixture() : folder("maya65toj-bench") {
    if (!ExportScene::makeBase(JDS_PROGRAM, folder.file("base.j"))) return;
    ExportScene::writeScene(folder, folder.path() + "/base.j");
    ready = true;
  }
  ScratchFolder folder;
  bool ready = false;
};

Fixture& fixture() {
  static Fixture made;
  return made;
}

// The largest resident set of the children that ended and were waited for, in megabytes.
double childrenPeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_AssimpReadsTheSameFile(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("no base database or scene");
    return;
  }
  const std::string scenePath = f.folder.path() + "/scene.gltf";
  for (auto _ : state) {
    const Phase read = measure([&] {
      Assimp::Importer importer;
      const aiScene* scene = importer.ReadFile(scenePath, aiProcess_ValidateDataStructure);
      benchmark::DoNotOptimize(scene);
      if (!scene || scene->mNumMeshes != ExportScene::kMeshes) state.SkipWithError("assimp could not read the scene");
    });
    state.counters["peak_MB"] = read.peakMegabytes;
    state.counters["process_peak_MB"] = statusKilobytes("VmHWM") / 1024;
  }
}
BENCHMARK(BM_AssimpReadsTheSameFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ConvertFromTheCommandLine(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) {
    state.SkipWithError("no base database or scene");
    return;
  }
  const std::string output = f.folder.path() + "/out.j";
  for (auto _ : state) {
    f.folder.file("out.j");
    const ExportScene::ChildRun run = ExportScene::runQuietly(
        {MAYA65TOJ_PROGRAM, "-b", f.folder.path() + "/base.j", "-o", output, f.folder.path() + "/scene.gltf"});
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      state.SkipWithError("the converter failed");
      break;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_MB"] = childrenPeakMegabytes();
    state.counters["database_MB"] = ExportScene::fileMegabytes(output);
  }
  state.counters["triangles"] = ExportScene::kMeshes * ExportScene::kColumns * ExportScene::kRows * 2.0;
}
BENCHMARK(BM_ConvertFromTheCommandLine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
