// The progress bar of a long export on a terminal: a title, a bar of 40 cells and the percentage, drawn again
// in place on one line of its stream.
#pragma once

#include <stdio.h>

#include <string>

#include "hostcommon/export.h"

namespace HostCommon {

class HOSTCOMMON_API ProgressBar {
 public:
  // The stream is the caller's.
  explicit ProgressBar(FILE* output) : output_(output) {}

  void start(const std::string& title);
  // Percentages outside 0 to 100 are taken as the nearer end.
  void update(int percent);
  // Ends the bar's line; nothing when no bar is shown.
  void end();
  bool shown() const { return shown_; }

 private:
  void draw();

  FILE* output_;
  std::string title_;
  int percent_ = 0;
  bool shown_ = false;
};

}  // namespace HostCommon
