// The load-stall warning: while the application page's "Warn on Load Stalls" box is ticked, an engine frame
// that comes more than a second after the one before while the world's loader still has objects to load logs
// one warning that names what is still to load. The screen tool keeps one while its window lives.
#pragma once

#include <functional>
#include <string>

#include "jserver/listeners.h"
#include "jutils/object.h"

namespace JEditor {

class StallWarning : public Utils::Object, public J::ApplicationListener {
 public:
  // Seconds past which a frame counts as stalled.
  static constexpr double kLimit = 1.0;

  // What the loader has still to load: the requests and seeds waiting, and the object it loads next.
  struct Backlog {
    unsigned int waiting = 0;
    std::string next;
  };
  // Seconds on a clock that never goes back.
  using Clock = std::function<double()>;
  using Loader = std::function<Backlog()>;

  // On the steady clock and the world's loader.
  StallWarning();
  StallWarning(Clock clock, Loader loader);
  ~StallWarning() override;
  StallWarning(const StallWarning&) = delete;
  StallWarning& operator=(const StallWarning&) = delete;

  void onTick(double time) override;

 private:
  Clock clock_;
  Loader loader_;
  // When the last frame came; negative before the first.
  double lastFrame_ = -1.0;
};

}  // namespace JEditor
