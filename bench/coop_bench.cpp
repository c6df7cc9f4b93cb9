// Cost of switching between cooperative tasks: one switch, and a yield round trip between two tasks.
#include <benchmark/benchmark.h>

#include "jsys/coop.h"

namespace {

bool stopYielding = false;

int yieldUntilStopped(void*) {
  while (!stopYielding) JIF_YieldCoop();
  return 0;
}

// The host and one task take turns: every yield of the host is two switches, there and back.
void BM_TaskSwitch(benchmark::State& state) {
  stopYielding = false;
  int partner = -1;
  JIF_CreateTaskCoop(&yieldUntilStopped, nullptr, &partner);
  for (auto _ : state) JIF_YieldCoop();
  stopYielding = true;
  JIF_WaitTaskCoop(partner);
  state.counters["per_switch"] =
      benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TaskSwitch);

int measureRoundTrips(void* state) {
  for (auto _ : *static_cast<benchmark::State*>(state)) JIF_YieldCoop();
  stopYielding = true;
  return 0;
}

// Two created tasks yield to each other while the host waits: one iteration is a round trip A, B, A.
void BM_YieldRoundTrip(benchmark::State& state) {
  stopYielding = false;
  int partner = -1;
  int measurer = -1;
  JIF_CreateTaskCoop(&yieldUntilStopped, nullptr, &partner);
  JIF_CreateTaskCoop(&measureRoundTrips, &state, &measurer);
  JIF_WaitTaskCoop(measurer);
  JIF_WaitTaskCoop(partner);
}
BENCHMARK(BM_YieldRoundTrip);

}  // namespace
