/*
 * Gives a window device its SDL side: it creates a window, or draws into one it is given, and
 * makes an OpenGL compatibility context for it. SDL has one event queue for the program, so
 * collectEvents drains it for all windows and uses the shared openWindows map to hand each event
 * to the window it names, whose translate posts it in the driver's own form. Callers ask
 * videoAvailable first, since it sets hints and starts SDL's video. Where the current context may
 * change, HeadlessWindow is told to forget the one it remembers.
 */
#include "sdl_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdlib>
#include <map>

#include "headless_window.h"
#include "jutils/log.h"

namespace OSWin32 {

namespace {

const char kSourceFile[] = "platform/jdevices/win32/sdl_window";

// The open windows by SDL's window id, so that events read by one window reach the one they name.
std::map<uint32_t, SdlWindow*>& openWindows() {
  // The map holds plain pointers: a window enters at the end of its constructor and leaves in its
  // destructor. Foreign windows are not entered, so events that name them are dropped.
  static std::map<uint32_t, SdlWindow*> windows;
  return windows;
}

// Callers pass their own __LINE__ so that the log points at the failing step, and call this before
// another SDL call can replace the error text.
void logSdlFailure(int line, const char* what) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, "render", -3, kSourceFile, line, "Win32 OS driver: %s: %s",
                              what, SDL_GetError());
}

}  // namespace

bool SdlWindow::videoAvailable() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
  // Windows take their contexts from EGL as headless surfaces do: a thread cannot hold a GLX context and an
  // EGL one in turn.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  // The program owns SIGINT and SIGTERM: nothing here reads the quit event SDL would turn them into.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL counts each start of a subsystem, so asking again must not start it twice.
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

SdlWindow::SdlWindow(const char* name, int32_t x, int32_t y, unsigned int width, unsigned int height,
                     bool fullScreen)
    : window_(nullptr), context_(nullptr), fullScreen_(fullScreen) {
  // SDL chooses the window's pixel format from these attributes, so they must be set before the
  // window is created.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The desktop kind of full screen keeps the display's mode instead of switching to width by
  // height.
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow(name ? name : "", x, y, static_cast<int>(width), static_cast<int>(height), flags);
  if (!window_) {
    logSdlFailure(__LINE__, "can't create window");
    return;
  }
  context_ = SDL_GL_CreateContext(window_);
  // Creating a context also makes it current, so the remembered headless one is forgotten before
  // the result is even checked.
  HeadlessWindow::otherContextMayBeCurrent();
  if (!context_) {
    logSdlFailure(__LINE__, "can't create GL context");
    return;
  }
  // Reached only with both a window and a context; after a failure the object exists but receives
  // no events.
  openWindows()[SDL_GetWindowID(window_)] = this;
}

SdlWindow::SdlWindow(unsigned long foreignWindow)
    : window_(nullptr), context_(nullptr), fullScreen_(false), foreign_(true) {
  // Without this hint SDL does not prepare a window it did not create for OpenGL, and making the
  // context would fail.
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  // SDL makes no EGL surface for a window it did not create: a foreign window takes its context from GLX.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The window's number itself travels as the pointer value; it is not an address.
  window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(foreignWindow)));
  if (!window_) {
    logSdlFailure(__LINE__, "can't use the given window");
    return;
  }
  context_ = SDL_GL_CreateContext(window_);
  HeadlessWindow::otherContextMayBeCurrent();
  if (!context_) logSdlFailure(__LINE__, "can't create GL context in the given window");
}

SdlWindow::~SdlWindow() {
  // The id is read from the SDL window, so this comes before the window is destroyed. For a window
  // that was never entered it does nothing.
  if (window_) openWindows().erase(SDL_GetWindowID(window_));
  if (context_) SDL_GL_DeleteContext(context_);
  HeadlessWindow::otherContextMayBeCurrent();
  // A foreign window is its owner's: SDL lets go of it without destroying it.
  if (window_) SDL_DestroyWindow(window_);
}

unsigned long SdlWindow::nativeWindow() const {
  SDL_SysWMinfo info;
  // SDL refuses the query unless the caller has filled in the version.
  SDL_VERSION(&info.version);
  if (!window_ || !SDL_GetWindowWMInfo(window_, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<unsigned long>(info.info.x11.window);
#endif
  // Another window system, such as Wayland, gives 0 just as a failure does.
  return 0;
}

void SdlWindow::setFullScreen(bool fullScreen) {
  fullScreen_ = fullScreen;
  if (window_ && !foreign_) SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// A foreign window's size is its owner's to change: SDL hears nothing of it, so the size the screen is
// given is the one drawn to.
void SdlWindow::resize(unsigned int width, unsigned int height) {
  if (foreign_) {
    foreignWidth_ = static_cast<int32_t>(width);
    foreignHeight_ = static_cast<int32_t>(height);
  } else if (window_) {
    SDL_SetWindowSize(window_, static_cast<int>(width), static_cast<int>(height));
  }
}

bool SdlWindow::makeCurrent() {
  if (!context_) return false;
  if (SDL_GL_GetCurrentContext() == context_) return true;
  // Done before the switch, so a headless window asks EGL again even if the switch fails.
  HeadlessWindow::otherContextMayBeCurrent();
  return SDL_GL_MakeCurrent(window_, context_) == 0;
}

void SdlWindow::swapBuffers() {
  if (window_) SDL_GL_SwapWindow(window_);
}

void SdlWindow::clientSize(int32_t& width, int32_t& height) const {
  // Once resize(800, 600) was called on a foreign window, this reports 800 by 600 whatever SDL
  // says; while no positive width is recorded, SDL is asked.
  if (foreign_ && foreignWidth_ > 0) {
    width = foreignWidth_;
    height = foreignHeight_;
    return;
  }
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  width = w;
  height = h;
}

// SDL keeps one cursor state for the program, so this is not limited to this window.
void SdlWindow::showCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void SdlWindow::confineCursor(const RECT* rect) {
  if (!window_) return;
  if (!rect) {
    SDL_SetWindowMouseRect(window_, nullptr);
    return;
  }
  // Turns edges into position and size: left 10, top 20, right 110, bottom 70 become x 10, y 20,
  // width 100, height 50.
  const SDL_Rect area{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
  SDL_SetWindowMouseRect(window_, &area);
}

void SdlWindow::collectEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    Uint32 id = 0;
    switch (event.type) {
      case SDL_WINDOWEVENT: id = event.window.windowID; break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: id = event.key.windowID; break;
      case SDL_MOUSEMOTION: id = event.motion.windowID; break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: id = event.button.windowID; break;
      case SDL_MOUSEWHEEL: id = event.wheel.windowID; break;
      // Continues the polling loop, dropping events that are not handled here.
      default: continue;
    }
    // An event may name no window (0) or one that has closed since; it is then dropped.
    auto found = openWindows().find(id);
    if (found != openWindows().end()) found->second->translate(event);
  }
}

void SdlWindow::translate(const SDL_Event& event) {
  // Negative values keep their bits: a wheel step of -1 travels as 0xFFFFFFFF and must be read
  // back as signed.
  const auto word = [](int value) { return static_cast<uint32_t>(value); };
  switch (event.type) {
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: post(Draw::EventQueue::kWindowKind, Draw::kWindowFocus, 1); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: post(Draw::EventQueue::kWindowKind, Draw::kWindowFocus, 0); break;
        // SDL sends this for every size change, whether the user or the program made it, so its
        // narrower resize event is not handled as well.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          post(Draw::EventQueue::kWindowKind, Draw::kWindowResized, word(event.window.data1),
               word(event.window.data2));
          break;
        case SDL_WINDOWEVENT_MOVED:
          post(Draw::EventQueue::kWindowKind, Draw::kWindowMoved, word(event.window.data1), word(event.window.data2));
          break;
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: {
          int32_t width = 0, height = 0;
          // These two events carry no size, so it is asked for here.
          clientSize(width, height);
          post(Draw::EventQueue::kWindowKind, Draw::kWindowRestored, word(width), word(height));
          break;
        }
        case SDL_WINDOWEVENT_CLOSE: post(Draw::EventQueue::kWindowKind, Draw::kWindowClose); break;
        case SDL_WINDOWEVENT_EXPOSED: post(Draw::EventQueue::kWindowKind, Draw::kWindowExposed); break;
        case SDL_WINDOWEVENT_MINIMIZED: post(Draw::EventQueue::kWindowKind, Draw::kWindowMinimised); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      post(Draw::kKeyboardKind, event.type == SDL_KEYDOWN ? Draw::kKeyDown : Draw::kKeyUp, word(event.key.keysym.sym),
           word(event.key.keysym.scancode), event.key.keysym.mod, event.key.repeat);
      break;
    case SDL_MOUSEMOTION:
      // The state is a bit mask, left 1, middle 2 and right 4, so left and right together give 5.
      // The button events below carry a plain number instead, where right is 3.
      post(Draw::kMouseKind, Draw::kMouseMove, word(event.motion.x), word(event.motion.y), event.motion.state);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      post(Draw::kMouseKind, event.type == SDL_MOUSEBUTTONDOWN ? Draw::kMouseButtonDown : Draw::kMouseButtonUp,
           word(event.button.x), word(event.button.y), event.button.button, event.button.clicks);
      break;
    case SDL_MOUSEWHEEL:
      post(Draw::kMouseKind, Draw::kMouseWheel, word(event.wheel.x), word(event.wheel.y));
      break;
    default: break;
  }
}

}  // namespace OSWin32
