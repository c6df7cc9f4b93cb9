// The main of the benchmarks: each runs with a configuration file of its own.
#include <benchmark/benchmark.h>

#include "own_configuration.h"

int main(int argc, char** argv) {
  OwnConfiguration configuration;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
