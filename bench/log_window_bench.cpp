// Lines a second through the editor's logger into the message-log window, kept at LogSize 200 and 9999, against
// the same lines appended to a bare QPlainTextEdit in the same run. Lines go in batches smaller than LogSize and
// are drained into the window after each batch, as the event loop does.
#include <benchmark/benchmark.h>

#include <QtWidgets/QPlainTextEdit>

#include "jemanager/uipref.h"
#include "jutils/log.h"
#include "log/log_display_view.h"
#include "offscreen_main.h"

namespace {

constexpr int kBatch = 100;

void BM_LoggerIntoLogWindow(benchmark::State& state) {
  JEditor::UIPref::instance().setLogSize(static_cast<unsigned int>(state.range(0)));
  JEditor::LogDisplayView view(nullptr);
  Utils::Log* log = Utils::Log::theLog();
  const int category = log->getCategory("LogWindowBench");
  int line = 0;
  for (auto _ : state) {
    for (int index = 0; index < kBatch; ++index) {
      log->print(Utils::MessageClass::Warning, category, -2, __FILE__, __LINE__, "object Crate%d moved to %d, %d",
                 line, line * 3, line * 7);
      ++line;
    }
    QCoreApplication::sendPostedEvents();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_LoggerIntoLogWindow)->Arg(200)->Arg(9999);

void BM_BarePlainTextEdit(benchmark::State& state) {
  QPlainTextEdit edit;
  edit.setReadOnly(true);
  edit.setUndoRedoEnabled(false);
  int line = 0;
  for (auto _ : state) {
    for (int index = 0; index < kBatch; ++index) {
      edit.appendPlainText(QString::asprintf("warning|LogWindowBench|object Crate%d moved to %d, %d", line, line * 3,
                                             line * 7));
      ++line;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BarePlainTextEdit);

}  // namespace

int main(int argc, char** argv) {
  return offscreenMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
