// The engine application: one per process. `init` comes first; `start` without a loop returns at once, and
// `shutdown` ends the run. The background loader and swapper are switched on by the tools that want them.
//
// `start(true)` runs the loop until `shutdown`, one tick at a time: the window's events (keys to the layer
// with the keyboard focus, the close request to the listeners), the world's frame and scope pass, the
// loader's turn, the bounds events, the tick listeners, then the screen's layers and the frame's
// presentation. `init` takes the run time's own options out of the argument list:
//   -jheadless          draw into a headless surface, never into a window, and stay silent: the process
//                       forgets the display server its environment names (DISPLAY, WAYLAND_DISPLAY) and sends
//                       sound to OpenAL Soft's null output (ALSOFT_DRIVERS=null)
//   -jstep <seconds>    a fixed step: every tick advances the application time and the game clock by it
//   -jticks <count>     end the loop after that many ticks
//   -jkeys <script>     play keys through the scripting input driver: comma-separated entries
//                       <tick>+<key> (a press) and <tick>-<key> (a release), keys as X keysyms in decimal or
//                       0x hexadecimal, ticks counted from 1 (e.g. "2+0x71,4-0x71")
//   -jscreenshot <file> write the last frame drawn as a PNG file when the loop ends
// Without a fixed step, ticks follow the clock, paced to the target frames per second.
//
// A program with a loop of its own (a toolkit's timer) calls `tick` in place of `start(true)`: each call is
// one turn of that loop, and the first starts the run as `start(true)` does.
#pragma once

#include "jserver/export.h"

namespace J {

class ApplicationListener;
class BoundsReactor;
class Screen;

class JSERVER_API Application {
 public:
  class Impl;

  // The process's application, made on first call.
  static Application& app();

  // Takes the run time's options (above) out of the argument list, moving the others down and lowering the
  // count; the other arguments stay as they are ("-tp <path>" among them). 0 on success, a failure (with the
  // list unchanged) for an option without its value or with a value that is no number, or a bad key script.
  unsigned int init(int& argc, char** argv);
  unsigned int init();
  // Without a loop: marks the application running and returns 0. With: runs the loop until shutdown.
  unsigned int start(bool loop);
  // Ends the run. Called from a tick listener, the run ends once that tick is over; called between two
  // calls of `tick`, at once.
  void shutdown();
  // Ends the run of a program with its own loop, as `shutdown` between two ticks: the application is no
  // longer running, and the next `tick` starts a new run.
  void stop();
  // Headless screens from now on, as -jheadless asks, whatever display the environment names.
  void setHeadless(bool headless);
  bool headless() const;
  // One turn of the loop of `start(true)`, which never waits to keep the pace: before the next frame is due
  // it returns false at once, without a frame; with a fixed step every call is a frame. The first call, and
  // the first after a run ended, starts a run and marks the application running. True when a frame ran.
  bool tick();
  // Lets the store load objects on demand in the background of the run.
  void activateBackgroundLoader(bool on = true);
  // Lets the store swap out unpinned objects when memory passes its watermark.
  void activateBackgroundSwapper(bool on = true);
  // Runs the clump analysis over the zones of the mounted databases, stores the clumps and their tree in the
  // databases opened for writing and lays each clump's assets out one after the other in the file, so that
  // the world loads a zone through its clump. 0, or the analysis's failure (bit 0x80000000).
  unsigned int createMasteringLayout();

  // Seconds of the loop so far: the sum of the ticks' steps, whatever the animation speed.
  double time() const;
  // The animation speed: each tick advances the game clock and the world by its step times the speed, so 0
  // holds them still while the ticks, and their listeners, go on. 1 at first. A negative speed, or one that
  // is no finite number, is refused with a failure (bit 0x80000000) and the speed stays.
  unsigned int setSpeed(float speed);
  float speed() const;
  // The number of ticks run.
  unsigned int ticks() const;
  // The screen made with Screen::create, or an invalid handle.
  Screen screen() const;
  // The pace of the loop without a fixed step; 0 or less runs as fast as the screen presents.
  unsigned int setTargetFPS(float framesPerSecond);
  float targetFPS() const;
  // Called again and again while a caller waits for the scopes to load: the count of what is still to load
  // goes to `remaining`, 0 once all is in memory. Not 0 when something of the scope could not be read or the
  // count stopped going down: the preload is over.
  unsigned int preloadScope(unsigned int& remaining, unsigned int mipLevel);
  // The object cache, the store's working set in bytes: its size (past which the swapper writes objects
  // out), what is free below it and how far the objects in memory go past it.
  unsigned int objectCacheSize() const;
  unsigned int objectCacheFree() const;
  unsigned int objectCacheOverflow() const;
  unsigned int setObjectCacheSize(unsigned int bytes);
  // The reactor's instance is watched from the next tick on; a reactor added twice counts once.
  unsigned int add(const BoundsReactor& reactor);
  unsigned int remove(const BoundsReactor& reactor);
  // Tick and close listeners, told in the order they were added; the listener is the caller's and must
  // outlive its registration.
  unsigned int addListener(ApplicationListener* listener);
  unsigned int removeListener(ApplicationListener* listener);

  bool initialised() const { return initialised_; }
  bool running() const { return running_; }
  bool backgroundLoader() const { return backgroundLoader_; }

  Impl& impl() const { return *impl_; }

 private:
  Application();

  bool initialised_ = false;
  bool running_ = false;
  bool backgroundLoader_ = false;
  Impl* impl_;
};

}  // namespace J
