// The main of the benchmarks of the editor with its plug-ins: a configuration file of the run's own, a scratch
// folder that is also the temporary folder, and the editor started offscreen with the plug-ins of those folders
// and a prompter that gives each question its default; `run` gets the scratch folder and runs the benchmarks
// named on the command line, and the editor shuts down after it (a run whose marks must go while its database
// is open shuts it down itself first; the second shutdown does nothing).
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QtCore/QString>

#include "jemanager/batch_prompter.h"
#include "jemanager/manager.h"
#include "jsys/config.h"
#include "own_configuration.h"
#include "scratch_folder.h"

template <class Run>
int editorMain(int argc, char** argv, const char* scratchName, const char* pluginsPath, Run run) {
  OwnConfiguration configuration;
  ScratchFolder scratch(scratchName);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TEMP", scratch.path().c_str(), 1);
  JIF_PutConfigString("JEditor.Manager.PluginsPath", pluginsPath);
  // Nobody answers: a question the start-up asks gets its default.
  JEditor::BatchPrompter prompter;
  JEditor::Prompter::install(&prompter);
  JEditor::Manager::initQt(argc, argv);
  if (!JEditor::Manager::initialise(QString(), nullptr)) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  run(scratch);
  benchmark::Shutdown();
  JEditor::Manager::shutdown();
  JEditor::Prompter::install(nullptr);
  return 0;
}
