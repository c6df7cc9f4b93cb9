// Cost of copying a string and dropping the copy: the shared representation's count goes up and down, on one
// thread and on four threads sharing one string.
#include <benchmark/benchmark.h>

#include "jutils/string.h"

namespace {

const Utils::String& sharedString() {
  static const Utils::String shared("a string that every thread copies");
  return shared;
}

void BM_StringCopy(benchmark::State& state) {
  const Utils::String& shared = sharedString();
  for (auto _ : state) {
    Utils::String copy = shared;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_StringCopy)->Threads(1)->Threads(4);

}  // namespace
