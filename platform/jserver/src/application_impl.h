// The application's loop state: its options, the clock of the run, the listeners, the bounds reactors and
// the screen, and the world's messages it hears while the loop runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jdraw/event_queue.h"
#include "jkflow/msg_sender.h"
#include "jserver/application.h"
#include "jserver/bounds_reactor.h"
#include "jserver/screen.h"
#include "run_options.h"

namespace J {

class ApplicationListener;

class Application::Impl : public JtMsgListener {
 public:
  // The headless setting of the window driver follows the options.
  void applyHeadless() const;
  // A run starts its clock and its tick count at 0, with the world's client and loader; it ends with the
  // world's messages heard and the loader stopped.
  void beginRun(Application& application);
  void endRun();
  // The seconds until the next frame is due: 0 with a fixed step or once the pace allows a frame.
  double untilDue();
  // The step of a frame that is due: the fixed step, or the time since the last frame.
  double takeStep();
  // One tick of the loop, `step` seconds long.
  void tick(Application& application, double step);
  // The bounds events of the world, for the reactors.
  void receive(const JtMessage& message) override;
  // The watched bodies the world keeps are the reactors' instances.
  void watchReactors() const;

  RunOptions options;
  double time = 0.0;
  float speed = 1.0f;
  unsigned int ticks = 0;
  float targetFPS = 60.0f;
  double lastTick = -1.0;
  std::vector<ApplicationListener*> listeners;
  std::vector<BoundsReactor> reactors;
  std::weak_ptr<Screen::Impl> screen;
  // Between beginRun and endRun.
  bool runBegun = false;
  // While a tick runs: a shutdown then ends the run after it.
  bool inTick = false;
  // The least count a preload reached, and the calls since it went down.
  unsigned int preloadLowest = 0xFFFFFFFFu;
  unsigned int preloadStalls = 0;
  // The store's count of failed element reads when the preload began.
  unsigned int preloadFailedReads = 0;

 private:
  void drawFrame(Screen::Impl& drawn, const std::string& screenshot) const;
  void takeEvents(Screen::Impl& screen);
  void keyEvent(Screen::Impl& screen, bool press, unsigned int keysym, unsigned int modifiers);
  void mouseEvent(Screen::Impl& screen, const Draw::Event& event);
  void closeRequested();
  void letLoaderRun() const;
};

}  // namespace J
