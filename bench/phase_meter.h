// For the benchmarks: the wall time and the process's processor time of one phase of work, and how far the
// process's resident set grew during it, in megabytes above where it stood when the phase began. On a busy
// machine the processor time is the steadier figure.
#pragma once

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <chrono>
#include <string>

struct Phase {
  double seconds = 0;
  double cpuSeconds = 0;
  double peakMegabytes = 0;
};

inline double processorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// A kilobyte figure of this process's status ("VmRSS", "VmHWM").
inline double statusKilobytes(const char* key) {
  FILE* status = fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  double value = 0;
  const size_t length = strlen(key);
  while (fgets(line, sizeof line, status)) {
    if (strncmp(line, key, length) == 0 && line[length] == ':') value = atof(line + length + 1);
  }
  fclose(status);
  return value;
}

template <class Work>
Phase measure(Work work) {
  malloc_trim(0);
  if (FILE* refs = fopen("/proc/self/clear_refs", "w")) {
    fputs("5", refs);  // the high-water mark starts again from the current resident set
    fclose(refs);
  }
  const double base = statusKilobytes("VmRSS");
  const double cpuStart = processorSeconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return Phase{elapsed.count(), processorSeconds() - cpuStart, (statusKilobytes("VmHWM") - base) / 1024};
}

// The phase's figures as counters "NAME_s", "NAME_cpu_s" and "NAME_MB".
template <class State>
void report(State& state, const char* name, const Phase& phase) {
  const std::string prefix(name);
  state.counters[prefix + "_s"] = phase.seconds;
  state.counters[prefix + "_cpu_s"] = phase.cpuSeconds;
  state.counters[prefix + "_MB"] = phase.peakMegabytes;
}
