/*
 * Makes the editor's screen over an engine screen and keeps track of the current one. The newest
 * screen becomes the instance and, when there is a manager, installs itself there as the screen
 * event munger; the manager's answer is what its router uses to reach the window system. Layers
 * report pointer changes through updatePointerState(), which hands them to that router, and
 * dispatchEvents() starts the router's dispatch.
 */
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "je_screen_impl.h"
#include "jdraw/window_info.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"

namespace JEditor {

namespace {

// 750 degrees of view over the height of the screen.
constexpr float kViewAngleOverScreenHeight = 13.08997f;

float availableScreenHeight(const J::Screen& screen) {
  // Without a GUI application there is no primary screen to ask; the cast gives null for a plain
  // core application or none.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen()) {
    const int height = QGuiApplication::primaryScreen()->availableGeometry().height();
    if (height > 0) return static_cast<float>(height);
  }
  const float own = screen.physicalExtent().y;
  // The result is used as a divisor, so it must be above 0; 1 is the last resort.
  return own > 0.0f ? own : 1.0f;
}

float availableScreenWidth() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
    return static_cast<float>(QGuiApplication::primaryScreen()->availableGeometry().width());
  return 0.0f;
}

void reportFailedScreen() {
  Prompter::Message message;
  message.kind = Prompter::Kind::Critical;
  message.caption = QStringLiteral("Couldn't create J screen");
  message.text = QStringLiteral("A J Screen object couldn't be created to display 3D content.");
  Prompter::current().message(message);
}

}  // namespace

JeScreen* JeScreen::theScreen_ = nullptr;

void JeScreen::create(RcHandle<JeScreen>& handle, Draw::WindowInfo* window, const char* osDriver,
                      const char* displayDriver, const Maths::Vec2<float>& size, const Maths::Vec2<float>& virtualSize,
                      unsigned int depth) {
  const J::Screen screen = J::Screen::create(window, osDriver, displayDriver, size, virtualSize, depth);
  if (!screen.valid()) reportFailedScreen();
  // The handle gets a screen object even when the engine's screen is invalid; the user has been
  // told by then.
  handle.assign(new JeScreenImpl(window, screen));
}

// A new screen takes over as the instance at once, even while an older one still exists.
JeScreen::JeScreen(const J::Screen& screen) : J::Screen(screen) { theScreen_ = this; }

JeScreen::~JeScreen() {
  // An older screen that is destroyed after its successor was made must not clear the successor's
  // entry.
  if (theScreen_ == this) theScreen_ = nullptr;
}

JeScreenImpl* JeScreen::impl() { return static_cast<JeScreenImpl*>(this); }

void JeScreen::updatePointerState(JeLayer* layer, const Maths::Vec2<float>* layerPos,
                                  const Maths::Vec2<float>* screenPos, unsigned int down, unsigned int up,
                                  const float* wheel) {
  impl()->router().setState(layer, layerPos, screenPos, down, up, wheel);
}

Maths::Vec2<float> JeScreen::getPixelViewAngle() { return impl()->pixelViewAngle(); }

// Both axes divide by the height, so a pixel covers the same angle each way: a height of 1080
// gives about 0.0121 radians, or 0.69 degrees. Members are initialised in the order of their
// declaration, so fullScreenHeight_ must stay declared before pixelViewAngle_.
JeScreenImpl::JeScreenImpl(const Draw::WindowInfo* window, const J::Screen& screen, OsEventMunger* munger)
    : JeScreen(screen),
      window_(window ? static_cast<WId>(window->window) : 0),
      fullScreenWidth_(availableScreenWidth()),
      fullScreenHeight_(availableScreenHeight(screen)),
      pixelViewAngle_(kViewAngleOverScreenHeight / fullScreenHeight_, kViewAngleOverScreenHeight / fullScreenHeight_) {
  router_ = std::make_unique<TempPointerRouter>(munger);
}

JeScreenImpl::JeScreenImpl(const Draw::WindowInfo* window, const J::Screen& screen)
    : JeScreenImpl(window, screen, nullptr) {
  // Replaces the router made with a null munger by the delegated constructor. Without a manager
  // that first router stays.
  if (Manager* manager = Manager::instance()) router_ = std::make_unique<TempPointerRouter>(manager->setScreenEventMunger(this));
}

JeScreenImpl::~JeScreenImpl() {
  // A newer screen may have taken over; it keeps its place.
  Manager* manager = Manager::instance();
  // instance() can still be this screen here, because the base destructor that clears it runs
  // later.
  if (manager && instance() == this) manager->setScreenEventMunger(nullptr);
  router_.reset();
}

void JeScreenImpl::dispatchEvents() { router_->dispatch(); }

}  // namespace JEditor
