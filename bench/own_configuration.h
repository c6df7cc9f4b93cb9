// For every benchmark: the configuration store is an empty file in a scratch folder of the run's own, so that
// the settings a benchmark makes (headless windows, driver libraries) never reach the user's own file.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include "scratch_folder.h"

class OwnConfiguration {
 public:
  OwnConfiguration() : folder_("jkit-bench-config") {
    if (!folder_.made()) {
      fprintf(stderr, "benchmark: no scratch folder for the configuration; the run stops here\n");
      exit(1);
    }
    setenv("JIF_CONFIG_FILE", folder_.file("config").c_str(), 1);
  }

 private:
  ScratchFolder folder_;
};
