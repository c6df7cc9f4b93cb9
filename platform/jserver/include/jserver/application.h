// The engine application: one per process. `init` comes first; `start` without a loop returns at once, and
// `shutdown` ends the run. The background loader and swapper are switched on by the tools that want them.
#pragma once

#include "jserver/export.h"

namespace J {

class JSERVER_API Application {
 public:
  // The process's application, made on first call.
  static Application& app();

  // Takes the arguments of the program; they all stay as they are ("-tp <path>" among them). 0 on success.
  unsigned int init(int argc = 0, char** argv = nullptr);
  // Without a loop: marks the application running and returns 0.
  unsigned int start(bool loop);
  void shutdown();
  // Lets the store load objects on demand in the background of the run.
  void activateBackgroundLoader(bool on = true);
  // Lets the store swap out unpinned objects when memory passes its watermark.
  void activateBackgroundSwapper(bool on = true);
  // Runs the clump analysis over the zones of the mounted databases, stores the clumps and their tree in the
  // databases opened for writing and lays each clump's assets out one after the other in the file, so that
  // the world loads a zone through its clump. 0, or the analysis's failure (bit 0x80000000).
  unsigned int createMasteringLayout();

  bool initialised() const { return initialised_; }
  bool running() const { return running_; }
  bool backgroundLoader() const { return backgroundLoader_; }

 private:
  Application() = default;

  bool initialised_ = false;
  bool running_ = false;
  bool backgroundLoader_ = false;
};

}  // namespace J
