// The scripting input driver "Script": an "Input" driver that plays the keys of a key script into the event
// queue of the window it is attached to, as the window's own input driver posts them, one tick at a time.
#pragma once

#include <vector>

#include "jdraw/event_queue.h"
#include "jutils/object.h"
#include "run_options.h"

namespace J {

class ScriptInput {
 public:
  static constexpr const char* kDriverName = "Script";

  // The driver, registered with jdevices when the run time loads.
  static ScriptInput& theScriptInput();

  // The keys to play; the queue they go to is the one of the window the driver was last attached to.
  void load(const std::vector<ScriptedKey>& keys) { keys_ = keys; }
  void attachQueue(Draw::EventQueue* events) { events_ = Utils::Ref<Draw::EventQueue>(events); }
  void detach() { events_ = nullptr; }
  // Posts the presses and releases of the tick, in script order.
  void play(unsigned int tick);

 private:
  std::vector<ScriptedKey> keys_;
  Utils::Ref<Draw::EventQueue> events_;
};

}  // namespace J
