// Cost of a debug message that the log filters out, through a category index and through a category name.
#include <benchmark/benchmark.h>

#include "jutils/log.h"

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
BENCHMARK(BM_FilteredDebugByIndex);

void BM_FilteredDebugByName(benchmark::State& state) {
  Utils::Log* const log = Utils::Log::theLog();
  log->getCategory("bench", 0, false);
  int value = 0;
  for (auto _ : state) {
    log->print(Utils::MessageClass::Debug, "bench", 2, __FILE__, __LINE__, "value %d", value++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FilteredDebugByName);

}  // namespace
