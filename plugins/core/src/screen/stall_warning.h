// The load-stall warning: while the application page's "Warn on Load Stalls" box is ticked, an engine frame
// that takes more than a second while the world's loader still has objects to load logs one warning that
// names what is still to load. The editor ticks the engine from a timer of the event loop, so a frame runs
// from that timer's event to the tick's listeners; the time between frames does not count. The screen tool
// keeps one while it lives.
#pragma once

#include <QtCore/QObject>

#include <functional>
#include <string>

#include "jserver/listeners.h"
#include "jutils/object.h"

namespace JEditor {

class StallWarning : public QObject, public Utils::Object, public J::ApplicationListener {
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

  // A timer's event begins: it may be the one that ticks the engine.
  void frameStarted();
  // The frame reached the tick's listeners.
  void onTick(double time) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Clock clock_;
  Loader loader_;
  // When the frame began; negative outside a frame.
  double started_ = -1.0;
};

}  // namespace JEditor
