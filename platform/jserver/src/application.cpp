/*
 * Runs the program's loop and hands out what happens in it. A run is begun by start or by the
 * first tick; each tick then moves the clock, takes the window's input, updates the world, lets
 * the loader have a turn, delivers messages, tells the listeners and draws. The pace comes from
 * untilDue and the step from takeStep, which share the time of the last tick and are called in
 * that order. A shutdown inside a tick only clears the running flag, and the run ends once that
 * tick is over.
 */
#include "jserver/application.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>

#include "application_impl.h"
#include "clump_world.h"
#include "database_record.h"
#include "jdraw/event_queue.h"
#include "jkservices/game_clock.h"
#include "jkstore/store_manager.h"
#include "jkstore/store_state.h"
#include "jkstore/volume.h"
#include "jkworld/api_message.h"
#include "jkworld/body.h"
#include "jkworld/clump.h"
#include "jkworld/mastering.h"
#include "jkworld/sound_manager.h"
#include "jkworld/world.h"
#include "jserver/listeners.h"
#include "jsys/coop.h"
#include "key_codes.h"
#include "oswin32/os_window.h"
#include "screen_impl.h"
#include "script_input.h"
#include "world_handle.h"

namespace J {

namespace {

// The longest tick that follows the clock: a stall (a debugger, a slow load) does not throw the world on.
constexpr double kLongestStep = 0.25;

// The calls of preloadScope without progress after which the preload fails.
constexpr unsigned int kPreloadStallBound = 20;
// The greatest count there is, so the first count of a new preload lies below it and passes for
// progress.
constexpr unsigned int kNoPreload = 0xFFFFFFFFu;

// The modifier bits of the window's key events (SDL's): either Shift, and Caps Lock.
constexpr unsigned int kShiftKeys = 0x0003;
constexpr unsigned int kCapsLock = 0x2000;

// The character a key types: printable keys their own, letters in capitals under Shift or Caps Lock; 0 for
// the others.
char characterOf(unsigned int keysym, unsigned int modifiers) {
  if (keysym < 0x20 || keysym > 0x7E) return 0;
  // Shift and Caps Lock cancel each other: 'a' with Shift alone gives 'A', but with modifiers
  // 0x2001 both tests are true, the comparison is false and 'a' stays.
  const bool capitals = ((modifiers & kShiftKeys) != 0) != ((modifiers & kCapsLock) != 0);
  if (capitals && keysym >= 'a' && keysym <= 'z') return static_cast<char>(keysym - 'a' + 'A');
  return static_cast<char>(keysym);
}

// The button bit of the window's button number (1 left, 2 middle, 3 right); 0 for other buttons.
unsigned int buttonBit(uint32_t button) {
  switch (button) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 2;
    default: return 0;
  }
}

// The event's words are unsigned, so a negative number arrives wrapped: 0xFFFFFFFF becomes -1.
float signedSteps(uint32_t word) { return static_cast<float>(static_cast<int32_t>(word)); }

template <class Listener>
unsigned int addOnce(std::vector<Listener*>& listeners, Listener* listener) {
  // The list keeps the bare pointer and owns nothing, so a listener must outlive its registration.
  // Adding one twice succeeds without a second entry, and a single removal is enough.
  if (!listener) return kRefused;
  if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
  return 0;
}

template <class Listener>
unsigned int removeFrom(std::vector<Listener*>& listeners, Listener* listener) {
  const auto found = std::find(listeners.begin(), listeners.end(), listener);
  if (found == listeners.end()) return kRefused;
  listeners.erase(found);
  return 0;
}

// Tells the listeners registered when the call began, in their order; one that a listener told before it
// removed is not told, since its owner may be gone.
template <class Listener, class Call>
void tellEach(const std::vector<Listener*>& listeners, Call call) {
  // The copy keeps the loop valid while listeners add or remove others, and the search in the live
  // list skips the removed ones. With A, B and C registered, if A removes B, then C is told next;
  // one that A adds waits for the next call.
  const std::vector<Listener*> told = listeners;
  for (Listener* listener : told) {
    if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) call(listener);
  }
}

}  // namespace

ApplicationListener::~ApplicationListener() = default;
void ApplicationListener::onTick(double) {}
void ApplicationListener::onClose() {}

Application& Application::app() {
  static Application theApplication;
  return theApplication;
}

Application::Application() : impl_(new Impl) {}

unsigned int Application::init(int& argc, char** argv) {
  RunOptions options;
  // The options are parsed into a local, so refused arguments leave the earlier ones standing.
  // Accepted ones replace the whole set, including what setHeadless chose before; a null argv puts
  // the defaults in place.
  if (argv && !takeRunOptions(argc, argv, options)) return kRefused;
  impl_->options = options;
  initialised_ = true;
  return 0;
}

unsigned int Application::init() {
  initialised_ = true;
  return 0;
}

unsigned int Application::start(bool loop) {
  running_ = true;
  // Without the loop the caller drives the run through tick, whose first call begins it.
  if (!loop) return 0;
  if (!impl_->runBegun) impl_->beginRun(*this);
  while (running_) {
    // untilDue must come before takeStep: on the first frame it sets the last tick's time, from
    // which takeStep measures.
    const double wait = impl_->untilDue();
    if (wait > 0.0) JIF_SuspendFor(static_cast<float>(wait));
    impl_->tick(*this, impl_->takeStep());
  }
  impl_->endRun();
  return 0;
}

bool Application::tick() {
  // The first call begins the run, and so does a call after a run has ended; clock and tick count
  // then start at 0 again. The result is false when the next frame is not due yet, and nothing is
  // waited for.
  if (!impl_->runBegun) {
    running_ = true;
    impl_->beginRun(*this);
  }
  if (impl_->untilDue() > 0.0) return false;
  impl_->tick(*this, impl_->takeStep());
  if (!running_) impl_->endRun();
  return true;
}

void Application::shutdown() {
  running_ = false;
  // Inside a tick the world, the loader and the message listener are still in use, so ending the
  // run is left to start or tick, which do it when the tick returns.
  if (impl_->runBegun && !impl_->inTick) impl_->endRun();
}

void Application::stop() { shutdown(); }

void Application::setHeadless(bool headless) { impl_->options.headless = headless; }

bool Application::headless() const { return impl_->options.headless; }

// The setting is asked for in beginRun, so it has to be made before the run begins.
void Application::activateBackgroundLoader(bool on) { backgroundLoader_ = on; }

void Application::activateBackgroundSwapper(bool on) { JtStoreManager::theStoreManager().swappingOn(on); }

unsigned int Application::createMasteringLayout() {
  {
    // The block ends this object's life before the volumes are mastered. A failed analysis returns
    // from here with no volume mastered.
    const ClumpWorld world;
    const unsigned int analysed = JtClump::performClumpAnalysis();
    if (analysed != 0) return analysed;
  }
  JtStoreState& state = JtStoreState::theStoreState();
  // Volumes are numbered from 1, so the last number is nVols itself. Those without a database of
  // the run time, or with one that cannot be written, are passed over.
  for (unsigned int number = 1; number <= state.nVols(); ++number) {
    JtVolume* volume = state.findVolume(number);
    const Database::Impl* database = Database::Impl::ofVolume(volume);
    if (!database || !database->writable()) continue;
    JtMastering::masterClumps(volume);
    JtWorld::theWorld()->addVolumeClumpTree(volume);
  }
  return 0;
}

double Application::time() const { return impl_->time; }

unsigned int Application::ticks() const { return impl_->ticks; }

Screen Application::screen() const { return Screen(impl_->screen.lock()); }

unsigned int Application::setTargetFPS(float framesPerSecond) {
  // Not checked here: for 0 or less untilDue takes a frame length of 0, and ticks follow each
  // other without a wait.
  impl_->targetFPS = framesPerSecond;
  return 0;
}

float Application::targetFPS() const { return impl_->targetFPS; }

// A preload fails when an element could not be read while it ran (a damaged one), and when its count
// stops going down, so that the caller's wait ends and the caller hears of it.
unsigned int Application::preloadScope(unsigned int& remaining, unsigned int mipLevel) {
  // The count of failed reads is noted only while no preload is under way, so failures from before
  // do not count against the new one.
  if (!JtWorld::preloading()) impl_->preloadFailedReads = Volume::failedElementReads();
  const unsigned int result = JtWorld::theWorld()->preloadScope(&remaining, mipLevel);
  if (result == 0 && Volume::failedElementReads() != impl_->preloadFailedReads) {
    // The new count becomes the base and the progress is reset, so the next call is not refused
    // for the same failed reads.
    impl_->preloadFailedReads = Volume::failedElementReads();
    impl_->preloadLowest = kNoPreload;
    impl_->preloadStalls = 0;
    return kRefused;
  }
  // Progress means a count below the least so far. After 40 and 30, further counts of 30 or more
  // are stalls: nineteen of them in a row return 0 and the twentieth is refused. Reaching 0 clears
  // the record for the next preload.
  if (result != 0 || remaining == 0 || remaining < impl_->preloadLowest) {
    impl_->preloadLowest = remaining == 0 ? kNoPreload : remaining;
    impl_->preloadStalls = 0;
    return result;
  }
  if (++impl_->preloadStalls < kPreloadStallBound) return 0;
  impl_->preloadLowest = kNoPreload;
  impl_->preloadStalls = 0;
  return kRefused;
}

unsigned int Application::objectCacheSize() const { return JtStoreManager::theStoreManager().lowWatermark(); }

unsigned int Application::objectCacheFree() const {
  const JtStoreManager& store = JtStoreManager::theStoreManager();
  // The sizes are unsigned, so they are compared before subtracting, or the difference would wrap.
  // With a watermark of 100 and 130 allocated, the free size is 0 and the overflow 30.
  return store.memoryAllocated() < store.lowWatermark() ? store.lowWatermark() - store.memoryAllocated() : 0;
}

unsigned int Application::objectCacheOverflow() const {
  const JtStoreManager& store = JtStoreManager::theStoreManager();
  return store.memoryAllocated() > store.lowWatermark() ? store.memoryAllocated() - store.lowWatermark() : 0;
}

unsigned int Application::setObjectCacheSize(unsigned int bytes) {
  JtStoreManager::theStoreManager().lowWatermark(bytes);
  return 0;
}

unsigned int Application::add(const BoundsReactor& reactor) {
  if (!reactor.valid()) return kRefused;
  // A reactor already in the list is not added again, yet the call still succeeds. The watched
  // bodies are worked out anew after each change of the list.
  if (std::find(impl_->reactors.begin(), impl_->reactors.end(), reactor) == impl_->reactors.end()) {
    impl_->reactors.push_back(reactor);
  }
  impl_->watchReactors();
  return 0;
}

unsigned int Application::remove(const BoundsReactor& reactor) {
  const auto found = std::find(impl_->reactors.begin(), impl_->reactors.end(), reactor);
  if (found == impl_->reactors.end()) return kRefused;
  impl_->reactors.erase(found);
  impl_->watchReactors();
  return 0;
}

unsigned int Application::setSpeed(float speed) {
  // The test for finite values also turns away NaN, which the comparison with 0 would let through.
  // A speed of 0 is allowed: the world stands still while ticks and time go on.
  if (!std::isfinite(speed) || speed < 0.0f) return kRefused;
  impl_->speed = speed;
  return 0;
}

float Application::speed() const { return impl_->speed; }

unsigned int Application::addListener(ApplicationListener* listener) { return addOnce(impl_->listeners, listener); }

unsigned int Application::removeListener(ApplicationListener* listener) {
  return removeFrom(impl_->listeners, listener);
}

// The loop -------------------------------------------------------------------------------------------------

// The window driver opens windows only where a display server is named; the world's sound goes to OpenAL
// Soft's null output, so a headless run is silent and needs no sound card.
void Application::Impl::applyHeadless() const {
  if (!options.headless) return;
  // These change the environment of the whole process, so they must happen before the window
  // driver and the sound library read it.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("ALSOFT_DRIVERS", "null", 1);
}

void Application::Impl::beginRun(Application& application) {
  JIF_HostTasksCoop(nullptr);
  JtWorld* world = JtWorld::theWorld();
  world->renderThreadId(static_cast<unsigned int>(JIF_CurrentTaskIdCoop()));
  if (!world->loaderActive()) world->start();
  world->activateClient("localhost");
  if (application.backgroundLoader()) world->startLoader();
  // From here to endRun the world's messages reach receive whenever the sender is pumped.
  JtMsgSender::theSender().addListener(this);
  runBegun = true;
  ticks = 0;
  time = 0.0;
  // A negative time marks that no tick has run yet; untilDue replaces it.
  lastTick = -1.0;
}

void Application::Impl::endRun() {
  // Cleared first, so a shutdown called while the last messages are delivered does not enter
  // endRun again. The pump has to come before the listener is removed, or those messages would not
  // be heard here.
  runBegun = false;
  JtMsgSender::theSender().pump();
  JtMsgSender::theSender().removeListener(this);
  JtWorld::theWorld()->stopLoader();
}

void Application::Impl::tick(Application& application, double step) {
  // The destructor clears the mark on every way out of the tick, an exception included.
  struct InTick {
    explicit InTick(bool& flag) : flag_(flag) { flag_ = true; }
    ~InTick() { flag_ = false; }
    bool& flag_;
  } inTickMark(inTick);
  ++ticks;
  // With a fixed step the time is a product, so rounding errors do not add up over a long run:
  // step 0.02 at tick 50 gives 1.0. The speed scales only the animated step, not this time.
  time = options.fixedStep > 0.0 ? options.fixedStep * ticks : time + step;
  const double animated = step * speed;
  JtGameClock::theGameClock().step(Utils::Time(animated));
  // The lock keeps the screen alive until the tick ends, even if a listener lets go of it. Without
  // a screen the tick takes no input and draws nothing.
  const std::shared_ptr<Screen::Impl> drawn = screen.lock();
  if (drawn) {
    ScriptInput::theScriptInput().play(ticks);
    takeEvents(*drawn);
  }
  JtWorld* world = JtWorld::theWorld();
  world->update(static_cast<float>(animated));
  world->updateScope(static_cast<float>(animated));
  letLoaderRun();
  JtMsgSender::theSender().pump();
  tellEach(listeners, [this](ApplicationListener* listener) { listener->onTick(time); });
  // A limit of 0 means none. The tick that reaches the limit is still drawn, and as the
  // application no longer runs by then, that frame is the one that gets the screenshot's path.
  if (options.tickLimit != 0 && ticks >= options.tickLimit) application.shutdown();
  if (drawn) drawFrame(*drawn, application.running() ? std::string() : options.screenshot);
}

// The world's sounds follow the microphones of the cells drawn; a headless run stays silent.
void Application::Impl::drawFrame(Screen::Impl& drawn, const std::string& screenshot) const {
  const bool sounding = !options.headless;
  if (sounding) JtSoundCache::theCache().start();
  drawn.drawFrame(screenshot);
  if (sounding) JtSoundCache::theCache().render();
}

double Application::Impl::untilDue() {
  if (options.fixedStep > 0.0) return 0.0;
  const double frame = targetFPS > 0.0f ? 1.0 / targetFPS : 0.0;
  const double now = JIF_ZeroBasedTime();
  // The last tick is put one frame back, so the first frame is due at once and its step is about
  // one frame long.
  if (lastTick < 0.0) lastTick = now - frame;
  // At 50 frames per second a frame lasts 0.02 s; 0.015 s after the last tick, 0.005 s remain. A
  // late frame gives 0, not a negative wait.
  return std::max(0.0, frame - (now - lastTick));
}

double Application::Impl::takeStep() {
  if (options.fixedStep > 0.0) return options.fixedStep;
  const double now = JIF_ZeroBasedTime();
  // After a stall of 2 s the step is 0.25 s, and the rest is dropped for good because the last
  // tick becomes now.
  const double step = std::min(now - lastTick, kLongestStep);
  lastTick = now;
  return step;
}

void Application::Impl::takeEvents(Screen::Impl& drawn) {
  Draw::Event event{};
  while (drawn.renderer->getEvent(event, false) && event.kind != 0) {
    if (event.kind == Draw::kKeyboardKind) {
      const bool repeated = event.data[4] != 0;
      const unsigned int keysym = keysymOfKey(event.data[1]);
      // Repeats of a held key and keys without a keysym are dropped; a key event other than a key
      // down counts as a release.
      if (!repeated && keysym != 0) keyEvent(drawn, event.subKind == Draw::kKeyDown, keysym, event.data[3]);
    } else if (event.kind == Draw::kMouseKind) {
      mouseEvent(drawn, event);
    } else if (event.kind == Draw::EventQueue::kWindowKind && event.subKind == Draw::kWindowClose) {
      closeRequested();
    }
  }
}

void Application::Impl::keyEvent(Screen::Impl& drawn, bool press, unsigned int keysym, unsigned int modifiers) {
  const std::shared_ptr<Layer::Impl> focus = drawn.focus.lock();
  if (!focus || focus->destroyed) return;
  std::vector<unsigned int>& held = drawn.heldKeys;
  const auto found = std::find(held.begin(), held.end(), keysym);
  // A press of a key already held, or a release of one that is not, changes nothing and is not
  // passed on. Past this line a release has found its entry, so the erase below is valid.
  if (press == (found != held.end())) return;
  if (press) {
    held.push_back(keysym);
  } else {
    held.erase(found);
  }
  const Layer layer(focus);
  const char character = press ? characterOf(keysym, modifiers) : 0;
  const std::vector<KeyboardListener*> told = focus->listeners;
  for (KeyboardListener* listener : told) {
    if (press) {
      listener->onKeyPress(layer, keysym);
      if (character != 0) listener->onKeyValue(layer, character);
    } else {
      listener->onKeyRelease(layer, keysym);
    }
  }
}

// The pointer's events go to the layer with the mouse focus, wherever the pointer is on the window; the
// pointer's point is kept without a focus too, so that the next motion is measured from it.
void Application::Impl::mouseEvent(Screen::Impl& drawn, const Draw::Event& event) {
  // A wheel event has its steps where the others have their point, so the pointer stays where it
  // was and the motion is 0.
  const bool positioned = event.subKind != Draw::kMouseWheel;
  const Maths::Vec2<float> at = positioned ? drawn.virtualPoint(static_cast<float>(static_cast<int32_t>(event.data[1])),
                                                                static_cast<float>(static_cast<int32_t>(event.data[2])))
                                           : drawn.pointer;
  // Measured before the kept point is overwritten: from (10, 5) to (13, 4) the motion is (3, -1).
  const Maths::Vec2<float> motion(at.x - drawn.pointer.x, at.y - drawn.pointer.y);
  drawn.pointer = at;
  const std::shared_ptr<Layer::Impl> focus = drawn.mouseFocus.lock();
  if (!focus || focus->destroyed) return;
  const Layer layer(focus);
  const Maths::Vec2<float> inLayer = focus->toLayer(at);
  const std::vector<MouseListener*> told = focus->mouseListeners;
  for (MouseListener* listener : told) {
    switch (event.subKind) {
      case Draw::kMouseMove:
        listener->onPosition(layer, inLayer, at);
        listener->onMove(layer, motion);
        break;
      case Draw::kMouseButtonDown:
      case Draw::kMouseButtonUp: {
        const unsigned int button = buttonBit(event.data[3]);
        if (button == 0) break;
        if (event.subKind == Draw::kMouseButtonDown) {
          listener->onButtonPress(layer, inLayer, at, button);
        } else {
          listener->onButtonRelease(layer, inLayer, at, button);
        }
        break;
      }
      case Draw::kMouseWheel:
        if (event.data[2] != 0) listener->onWheel(layer, signedSteps(event.data[2]));
        break;
      default: break;
    }
  }
}

void Application::Impl::closeRequested() {
  // Closing the window does not end the run by itself; that is up to a listener, which may call
  // shutdown.
  tellEach(listeners, [](ApplicationListener* listener) { listener->onClose(); });
}

// The loader runs below the loop's task: the loop steps down for one turn of the other tasks.
void Application::Impl::letLoaderRun() const {
  const int self = JIF_CurrentTaskIdCoop();
  // The priority is read before it is lowered, so the loop's task gets back exactly the one it
  // had.
  const int priority = JIF_TaskPriority(self);
  JIF_SetTaskPriority(self, 1);
  JIF_YieldCoop();
  JIF_SetTaskPriority(self, priority);
}

}  // namespace J
