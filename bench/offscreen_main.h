// The main of the benchmarks of widgets: a configuration file of the run's own and an application offscreen
// around `run`, which runs the benchmarks named on the command line with what they need alive around them.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QtWidgets/QApplication>

#include "own_configuration.h"

template <class Run>
int offscreenMain(int argc, char** argv, Run run) {
  OwnConfiguration configuration;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  run();
  benchmark::Shutdown();
  return 0;
}
