// The run time's own options, taken out of the program's arguments by Application::init.
#pragma once

#include <string>
#include <vector>

namespace J {

// A press or release of a key (an X keysym) at a tick, counted from 1.
struct ScriptedKey {
  unsigned int tick;
  bool press;
  unsigned int keysym;
};

struct RunOptions {
  bool headless = false;
  // Seconds of a tick; 0 lets ticks follow the clock.
  double fixedStep = 0.0;
  // 0: no limit.
  unsigned int tickLimit = 0;
  std::vector<ScriptedKey> keys;
  std::string screenshot;
};

// Moves the run time's options out of the list into `options`; false, with the list and `options` as they
// were, for an option without its value or with a bad one.
bool takeRunOptions(int& argc, char** argv, RunOptions& options);
// The entries of a key script; false for a malformed one.
bool parseKeyScript(const std::string& text, std::vector<ScriptedKey>& keys);

}  // namespace J
