#include "headless_window.h"

#include <epoxy/egl.h>

#include <atomic>
#include <mutex>

#include "jutils/log.h"

namespace OSWin32 {

namespace {

const char kSourceFile[] = "platform/jdevices/win32/headless_window";

// One display for the process, made on first use and kept: Mesa's software rasteriser without a surface.
EGLDisplay headlessDisplay() {
  static std::once_flag once;
  static EGLDisplay display = EGL_NO_DISPLAY;
  std::call_once(once, [] {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return;
    EGLDisplay candidate = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (candidate != EGL_NO_DISPLAY && eglInitialize(candidate, &major, &minor) && eglBindAPI(EGL_OPENGL_API)) {
      display = candidate;
    }
  });
  return display;
}

// The serial of the headless window whose context this thread made current last, while no other context may
// have been made current since; 0 when unknown. Asking EGL instead costs a system call on every draw. Serials
// are never reused, so a window made where a destroyed one was is never taken for current.
thread_local uint64_t currentOnThread = 0;
std::atomic<uint64_t> lastSerial{0};

EGLContext createContext(EGLDisplay display) {
  const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                               EGL_NONE};
  return eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
}

}  // namespace

HeadlessWindow::HeadlessWindow(unsigned int width, unsigned int height, bool fullScreen)
    : context_(nullptr), width_(static_cast<int32_t>(width)), height_(static_cast<int32_t>(height)),
      fullScreen_(fullScreen), serial_(++lastSerial) {
  EGLDisplay display = headlessDisplay();
  EGLContext context = display != EGL_NO_DISPLAY ? createContext(display) : EGL_NO_CONTEXT;
  if (context == EGL_NO_CONTEXT) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, "render", -3, kSourceFile, __LINE__,
                                "Win32 OS driver: no headless drawing context (EGL error 0x%x)", eglGetError());
    return;
  }
  context_ = context;
}

HeadlessWindow::~HeadlessWindow() {
  if (!context_) return;
  if (currentOnThread == serial_) currentOnThread = 0;
  EGLDisplay display = headlessDisplay();
  if (eglGetCurrentContext() == static_cast<EGLContext>(context_)) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  eglDestroyContext(display, static_cast<EGLContext>(context_));
}

void HeadlessWindow::resize(unsigned int width, unsigned int height) {
  width_ = static_cast<int32_t>(width);
  height_ = static_cast<int32_t>(height);
}

bool HeadlessWindow::makeCurrent() {
  if (!context_) return false;
  if (currentOnThread == serial_) return true;
  if (eglGetCurrentContext() != static_cast<EGLContext>(context_) &&
      !eglMakeCurrent(headlessDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_))) {
    return false;
  }
  currentOnThread = serial_;
  return true;
}

void HeadlessWindow::otherContextMayBeCurrent() { currentOnThread = 0; }

void HeadlessWindow::clientSize(int32_t& width, int32_t& height) const {
  width = width_;
  height = height_;
}

}  // namespace OSWin32
