// Ticks per second of the editor's screen view over the demo's sample scene, unpaced (a fixed step: every
// tick a frame), against the headless loop of the viewer program on the same scene and size in the same run.
// The view runs on the platform the environment names: offscreen it draws headless and reads every frame back
// to paint it; under xcb (a virtual X server) it draws by GL into its X window. The viewer's rate is taken from
// two runs of different lengths, so that its start-up cancels out.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "jeplugcore/screen.h"
#include "jserver/application.h"
#include "jserver/camera.h"
#include "jserver/database.h"
#include "jserver/scope.h"
#include "fake_screen_tool.h"
#include "own_configuration.h"
#include "scratch_folder.h"
#include "screen/screen_view.h"
#include "screen/screen_widget.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

ScratchFolder& scratch() {
  static ScratchFolder folder("jkit-bench-screen");
  return folder;
}

std::string sampleDatabase() {
  static const std::string path = [] {
    ScratchFolder& folder = scratch();
    const std::string made = folder.file("sample.j");
    const std::string command = "cd '" + folder.path() + "' && '" JDS_PROGRAM "' newfile sample.j -c 'importXML \"" +
                                std::string(SAMPLE_SCENE) + "\"' > /dev/null 2>&1";
    if (system(command.c_str()) != 0) return std::string();
    return made;
  }();
  return path;
}

void BM_ScreenView(benchmark::State& state) {
  const std::string path = sampleDatabase();
  const J::Database database = J::Database::open(path.c_str(), J::Database::kRead);
  if (!database.valid()) {
    state.SkipWithError("no sample database");
    return;
  }
  CoreTest::FakeScreenTool tool;
  auto window = std::make_unique<JEditor::ScreenWidget>(&tool);
  window->show();
  JEditor::ScreenView* view = window->view();
  view->resize(kWidth, kHeight);
  view->setCamera(QStringLiteral("camera"));
  const J::Scope scope = J::Scope::create(view->camera().group(), 2);
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  J::Application& app = J::Application::app();
  const unsigned int first = app.ticks();
  for (auto _ : state) QApplication::processEvents();
  state.counters["ticks_per_second"] = benchmark::Counter(app.ticks() - first, benchmark::Counter::kIsRate);
  window.reset();
}

// Seconds of a headless viewer run of that many ticks, in the database's folder (the viewer reads a name
// that starts with one slash as an option).
double viewerSeconds(int ticks) {
  const std::string command = "cd '" + scratch().path() + "' && '" + JVIEW_PROGRAM + "' -jheadless -jstep 0.25 -jticks " +
                              std::to_string(ticks) + " -g " + std::to_string(kWidth) + " " + std::to_string(kHeight) +
                              " sample.j > /dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  if (system(command.c_str()) != 0) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ViewerHeadlessLoop(benchmark::State& state) {
  if (sampleDatabase().empty()) {
    state.SkipWithError("no sample database");
    return;
  }
  const int shortRun = 20, longRun = 20 + static_cast<int>(state.range(0));
  for (auto _ : state) {
    const double longer = viewerSeconds(longRun);
    const double shorter = viewerSeconds(shortRun);
    if (longer < 0.0 || shorter < 0.0) {
      state.SkipWithError("the viewer failed");
      return;
    }
    state.SetIterationTime(std::max(longer - shorter, 1e-6));
  }
  state.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ScreenView)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewerHeadlessLoop)->Arg(400)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  OwnConfiguration configuration;
  char program[] = "screen_view_bench", step[] = "-jstep", seconds[] = "0.25";
  char* engineArguments[] = {program, step, seconds, nullptr};
  int engineCount = 3;
  J::Application::app().init(engineCount, engineArguments);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
