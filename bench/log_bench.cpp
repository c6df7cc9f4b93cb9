// Cost of a debug message that the log filters out, through a category index and through a category name, and
// of a printed line handed to a logger that drops it; on one thread and on four at once.
#include <benchmark/benchmark.h>

#include "jutils/log.h"
#include "jutils/loggers.h"

namespace {

void BM_FilteredDebugByIndex(benchmark::State& state) {
  Utils::Log* const log = Utils::Log::theLog();
  const int category = log->getCategory("bench", 0, false);
  int value = 0;
  for (auto _ : state) {
    log->print(Utils::MessageClass::Debug, category, 2, __FILE__, __LINE__, "value %d", value++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FilteredDebugByIndex)->Threads(1)->Threads(4);

void BM_FilteredDebugByName(benchmark::State& state) {
  Utils::Log* const log = Utils::Log::theLog();
  log->getCategory("bench", 0, false);
  int value = 0;
  for (auto _ : state) {
    log->print(Utils::MessageClass::Debug, "bench", 2, __FILE__, __LINE__, "value %d", value++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FilteredDebugByName)->Threads(1)->Threads(4);

// The whole line is built and handed over; the null logger keeps the output's own cost out of the figure.
void BM_PrintedLine(benchmark::State& state) {
  static Utils::Log* const log = [] {
    Utils::Log* const made = new Utils::Log;
    made->incRef();
    made->setLogger(Utils::Ref<Utils::Logger>(new Utils::NullLogger));
    return made;
  }();
  const int category = log->getCategory("bench");
  int value = 0;
  for (auto _ : state) {
    log->print(Utils::MessageClass::Error, category, -3, __FILE__, __LINE__, "value %d", value++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PrintedLine)->Threads(1)->Threads(4);

}  // namespace
