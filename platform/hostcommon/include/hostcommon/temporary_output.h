// The temporary file beside an export's output into which the export writes, renamed over the output only
// after a good save, so that a failed or interrupted export leaves the output as it was.
#pragma once

#include <string>

#include "hostcommon/export.h"

namespace HostCommon {

class HOSTCOMMON_API TemporaryOutput {
 public:
  TemporaryOutput() = default;
  // Removes the temporary file unless it was committed.
  ~TemporaryOutput();
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  // Creates a new, empty file beside the output, exclusively; false when it cannot be made.
  bool create(const std::string& output);
  const std::string& path() const { return path_; }
  // Renames the temporary file over the output; false when that fails (the temporary file is removed then).
  bool commit();
  // Removes the temporary file.
  void discard();

 private:
  std::string output_;
  std::string path_;
};

// From now on an interrupt or a termination request (SIGINT, SIGTERM) removes the temporary file that is open
// at that moment and then ends the process as the signal does.
HOSTCOMMON_API void removeTemporaryOutputOnInterrupt();

}  // namespace HostCommon
