/*
 * Hosts the engine's screen in a Qt widget and drives it from timers. On the xcb platform the
 * engine draws straight into the widget's native window; elsewhere it runs headless and
 * paintEvent() copies its last frame. A render timer ticks the engine, whose listener call
 * onTick() samples counters, and a one-second timer shows them in the main window. Qt's mouse
 * events are scaled to the engine's virtual extent and handed to its mouse focus, coming back
 * through onEvent(), while keys go straight to the key listeners. Resizes flow through
 * applySize(), which updates the engine's extents before layout() fits the camera layer. Layer
 * sets are kept in a list with the active one in front, and the camera is one such set, made on
 * first use.
 */
#include "screen/screen_view.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMainWindow>

#include <cmath>
#include <exception>

#include "screen/busy_bracket.h"
#include "screen/camera_layer_set.h"
#include "prefs/j_app_pref.h"
#include "jdraw/window_info.h"
#include "jemanager/help_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/layer_set.h"
#include "jeplugcore/screen.h"
#include "jserver/application.h"
#include "log_category.h"
#include "screen/screen_widget.h"

namespace JEditor {

namespace {

// Milliseconds between ticks while the window can't be seen; a visible window uses 0, which fires
// whenever the event loop has nothing else to do.
constexpr int kHiddenInterval = 1000;
// The interval doubles as a unit: a counter that is reset at each reading of this timer, such as
// "FPS", reads as a count per second only while this stays at 1000.
constexpr int kStatsInterval = 1000;
constexpr unsigned int kPreloadMode = 2;
constexpr double kMegabyteScale = 1.0 / 1048576.0;
const char kHelpPage[] = "screentool.html";

// Ticks running further up the call stack: a nested event loop (a modal dialog opened in a tick) must not
// tick again.
int ticksRunning = 0;

// Counts in its constructor and uncounts in its destructor, so early returns and exceptions in a
// tick leave the depth balanced; a copy would uncount twice.
struct TickDepth {
  TickDepth() { ++ticksRunning; }
  ~TickDepth() { --ticksRunning; }
  TickDepth(const TickDepth&) = delete;
  TickDepth& operator=(const TickDepth&) = delete;
};

// Gives null when the manager, the interface manager or the main window isn't there, so callers
// test the result before each use.
MainWindow* mainWindow() {
  Manager* manager = Manager::instance();
  const Utils::Ref<UIManager> ui = manager ? manager->uiManager() : Utils::Ref<UIManager>();
  return ui ? ui->mainWindow() : nullptr;
}

Utils::Ref<HelpManager> helpManager() {
  Manager* manager = Manager::instance();
  return manager ? manager->helpManager() : Utils::Ref<HelpManager>();
}

struct KeyRow {
  int qtKey;
  unsigned int code;
};

// Return and the keypad's Enter share one code, so listeners can't tell them apart. A key missing
// from both this table and the ranges in screenKeyValue() never reaches the listeners.
const KeyRow kSpecialKeys[] = {
    {Qt::Key_Escape, 0xFF1B},   {Qt::Key_Tab, 0xFF09},        {Qt::Key_Backspace, 0xFF08},
    {Qt::Key_Return, 0xFF0D},   {Qt::Key_Enter, 0xFF0D},      {Qt::Key_Insert, 0xFF63},
    {Qt::Key_Delete, 0xFFFF},   {Qt::Key_Pause, 0xFF13},      {Qt::Key_Home, 0xFF50},
    {Qt::Key_End, 0xFF57},      {Qt::Key_Left, 0xFF51},       {Qt::Key_Up, 0xFF52},
    {Qt::Key_Right, 0xFF53},    {Qt::Key_Down, 0xFF54},       {Qt::Key_PageUp, 0xFF55},
    {Qt::Key_PageDown, 0xFF56}, {Qt::Key_Shift, 0xFFE1},      {Qt::Key_Control, 0xFFE3},
    {Qt::Key_Meta, 0xFFE7},     {Qt::Key_Alt, 0xFFE9},        {Qt::Key_CapsLock, 0xFFE5},
    {Qt::Key_NumLock, 0xFF7F},  {Qt::Key_ScrollLock, 0xFF14},
};

}  // namespace

// Printable ASCII keys pass unchanged, F1 to F10 map to a consecutive run and the rest are looked
// up. F5, for example, gives 0xFFBE + 4 = 0xFFC2, while F11 falls through to 0, meaning no code.
// Qt reports a letter key as its capital whatever Shift does, so A gives 0x41 either way.
unsigned int screenKeyValue(int qtKey) {
  if (qtKey >= 0x20 && qtKey <= 0x7E) return static_cast<unsigned int>(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F10) return 0xFFBEu + static_cast<unsigned int>(qtKey - Qt::Key_F1);
  for (const KeyRow& row : kSpecialKeys) {
    if (row.qtKey == qtKey) return row.code;
  }
  return 0;
}

// The window attributes must be set before createScreen(), which calls winId() and so makes the
// native window. If no screen comes out of it, no timers or listeners are set up and the view
// stays an inert widget; this is why the other methods test hasScreen().
ScreenView::ScreenView(ScreenWidget* window, QWidget* parent, const char* name)
    : QWidget(parent),
      window_(window),
      drawsIntoWindow_(QGuiApplication::platformName() == QLatin1String("xcb")),
      counters_{{2, "Shdr", true, 0, 0}, {0, "Tri", true, 0, 0}, {3, "Mat", true, 0, 0}, {1, "FPS", false, 0, 0}} {
  setObjectName(QString::fromUtf8(name));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  if (drawsIntoWindow_) {
    // A native child that the toolkit never paints: the engine's GL draws into it.
    setAttribute(Qt::WA_NativeWindow);
    // Works together with paintEngine() returning null: Qt then leaves this widget's pixels alone
    // instead of painting over the engine's.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
  }
  if (Utils::Ref<HelpManager> help = helpManager()) help->setContext(this, kHelpPage);
  aspectRatio_ = height() > 0 ? static_cast<float>(width()) / static_cast<float>(height()) : 1.0f;
  createScreen();
  if (hasScreen()) startTimers();
}

// Takes things down in reverse: the view stops listening and ticking first, then the camera's set
// leaves the list before it is destroyed, since the list holds plain pointers. The screen handle
// is dropped before the application stops, and stop() runs only where startTimers() had called
// start().
ScreenView::~ScreenView() {
  if (Utils::Ref<HelpManager> help = helpManager()) help->setContext(this, "");
  J::Application::app().removeListener(this);
  if (renderTimer_) renderTimer_->stop();
  if (statsTimer_) statsTimer_->stop();
  if (cameraSet_) {
    removeLayerSet(cameraSet_.get());
    cameraSet_.reset();
  }
  if (hasScreen()) {
    screen_ = HJeScreen();
    J::Application::app().stop();
  }
}

// Leaves the screen handle empty on failure. The physical extent is raised to at least 1 by 1,
// because a widget not yet laid out can have no size; the later resize brings the true one.
void ScreenView::createScreen() {
  const ScreenAppPref& prefs = ScreenAppPref::instance();
  Draw::WindowInfo window;
  // Offscreen the engine draws headless whatever display the environment names.
  window.window = drawsIntoWindow_ ? static_cast<unsigned long>(winId()) : 0;
  J::Application::app().setHeadless(!drawsIntoWindow_);
  const Maths::Vec2<float> physical(static_cast<float>(std::max(width(), 1)), static_cast<float>(std::max(height(), 1)));
  const Maths::Vec2<float> virtualExtent(static_cast<float>(prefs.virtualWidth()),
                                         static_cast<float>(prefs.virtualHeight()));
  const QByteArray driver = prefs.displayDriver().toLatin1();
  JeScreen::create(screen_, &window, "Win32", driver.constData(), physical, virtualExtent, prefs.depth());
  if (!hasScreen()) return;
  computeScale();
  nativeWindow_ = static_cast<WId>(window.window);
}

// Runs once, after a screen exists. The application is started before the timer that ticks it, and
// the render timer is created before the event filters go in, because they lead to
// onVisibilityChanged().
void ScreenView::startTimers() {
  J::Application& app = J::Application::app();
  app.start(false);
  app.activateBackgroundLoader(true);
  app.activateBackgroundSwapper(true);
  renderTimer_ = new QTimer(this);
  connect(renderTimer_, &QTimer::timeout, this, &ScreenView::onRenderTimerTimeout);
  app.addListener(this);
  statsTimer_ = new QTimer(this);
  connect(statsTimer_, &QTimer::timeout, this, &ScreenView::onStatsTimerTimeout);
  connect(&JAppPref::instance(), &JAppPref::changedObjectCacheSize, this, &ScreenView::onChangedOCS);
  connect(&ScreenAppPref::instance(), &ScreenAppPref::sfcColorChanged, this, &ScreenView::onSfcColorChanged);
  // Minimising and activation are reported to the top-level windows rather than to this child, so
  // the view watches both the main window and its own window.
  if (MainWindow* main = mainWindow()) main->widget()->installEventFilter(this);
  window_->installEventFilter(this);
  renderTimer_->start(0);
  statsTimer_->start(kStatsInterval);
}

J::Screen ScreenView::screen() const { return hasScreen() ? J::Screen(*screen_) : J::Screen(); }

HJeCameraLayer ScreenView::cameraLayer() const { return cameraSet_ ? cameraSet_->cameraLayer() : HJeCameraLayer(); }

// Gives an empty camera when there is no camera layer or its layer is no longer valid.
J::Camera ScreenView::camera() const {
  const BusyBracket busy;
  const HJeCameraLayer layer = cameraLayer();
  return layer && layer->valid() ? layer->camera() : J::Camera();
}

bool ScreenView::timersRunning() const { return renderTimer_ && renderTimer_->isActive(); }

// Gives -1 when the timer was never made, which can't be mistaken for the real interval of 0.
int ScreenView::renderInterval() const { return renderTimer_ ? renderTimer_->interval() : -1; }

QPaintEngine* ScreenView::paintEngine() const { return drawsIntoWindow_ ? nullptr : QWidget::paintEngine(); }

// The tick ---------------------------------------------------------------------------------------------------

void ScreenView::onRenderTimerTimeout() {
  const TickDepth depth;
  // Besides nested ticks, this holds ticks back during preloadScene(), whose loop handles events
  // and would otherwise let this timer run the engine in the middle of loading.
  if (ticksRunning != 1 || preloading_) return;
  Manager* manager = Manager::instance();
  if (manager && manager->busy() != 0) return;
  // Exceptions must not leave a slot, as Qt's event loop doesn't support that. Only the first
  // failure is logged, since the timer may fire again at once and would flood the log; ticking
  // goes on regardless.
  try {
    J::Application::app().tick();
  } catch (const std::exception& failure) {
    if (!tickFailureLogged_) JECORE_LOG(Error, -3, "The engine tick failed: %s", failure.what());
    tickFailureLogged_ = true;
  } catch (...) {
    if (!tickFailureLogged_) JECORE_LOG(Error, -3, "The engine tick failed");
    tickFailureLogged_ = true;
  }
  // Headless, nothing reaches the display by itself, so a repaint is requested for paintEvent() to
  // show the new frame.
  if (!drawsIntoWindow_) update();
}

// Slows the ticks to one a second instead of stopping them, so the engine keeps running while
// hidden. A minimised main window doesn't count while full screen is on, because the screen may
// then be visible without it.
void ScreenView::onVisibilityChanged() {
  if (!renderTimer_) return;
  MainWindow* main = mainWindow();
  const bool mainMinimised = main && main->widget()->isMinimized();
  const bool fullScreen = window_->owner() && window_->owner()->fullscreenToggle();
  const bool hidden = window_->isMinimized() || (mainMinimised && !fullScreen);
  renderTimer_->setInterval(hidden ? kHiddenInterval : 0);
}

// F1 and F11 are the view's own keys while it has the focus, ahead of the main window's shortcuts on them.
bool ScreenView::event(QEvent* event) {
  // Qt offers a key as ShortcutOverride before it tries shortcuts; accepting it here makes the key
  // arrive as an ordinary press in keyPressEvent().
  if (event->type() == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F1 || key == Qt::Key_F11) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

// Only observes: the event is passed on to the base class and never swallowed, so the watched
// windows behave as usual.
bool ScreenView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: onVisibilityChanged(); break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

// Statistics ---------------------------------------------------------------------------------------------------

void ScreenView::sample(Counter& counter) {
  J::Screen engine(*screen_);
  const unsigned int value = engine.readCounter(counter.number);
  engine.resetCounter(counter.number);
  counter.peak = std::max(counter.peak, value);
  counter.last = value;
}

// Called by the application this view listens to. Counters marked perTick are sampled here and so
// hold one tick's amount; the others wait for the statistics timer.
void ScreenView::onTick(double) {
  if (!hasScreen()) return;
  for (Counter& counter : counters_) {
    if (counter.perTick) sample(counter);
  }
  const J::Application& app = J::Application::app();
  const double size = app.objectCacheSize();
  // Overflow is added on top of the occupied part, so the percentage can pass 100. With a size of
  // 64 MB, 16 MB free and no overflow, 48 MB are used and 75% is shown; with nothing free and 16
  // MB of overflow it is 125%.
  const double used = size - app.objectCacheFree() + app.objectCacheOverflow();
  // An empty cache is not in use at all.
  cacheCurrent_ = size > 0.0 ? static_cast<float>((used * kMegabyteScale) / (size * kMegabyteScale) * 100.0) : 0.0f;
  cachePeak_ = std::max(cachePeak_, cacheCurrent_);
}

// The peak is a percentage of the cache's size, so one measured against the old size would mean
// nothing after a change.
void ScreenView::onChangedOCS() { cachePeak_ = 0.0f; }

QString ScreenView::statisticsText() const {
  QString text;
  for (const Counter& counter : counters_) {
    text += QStringLiteral("%1:%2(%3), ").arg(QLatin1String(counter.name)).arg(counter.last).arg(counter.peak);
  }
  // QString::arg() fills the lowest-numbered marker left, so %2 takes the current value and %3 the
  // peak although there is no %1. The casts drop the fraction: 75.9 shows as 75.
  return text + QStringLiteral("Obj: %2%(%3%)").arg(static_cast<int>(cacheCurrent_)).arg(static_cast<int>(cachePeak_));
}

void ScreenView::onStatsTimerTimeout() {
  if (!hasScreen()) return;
  for (Counter& counter : counters_) {
    if (!counter.perTick) sample(counter);
  }
  if (MainWindow* main = mainWindow()) main->setStatisticsText(statisticsText());
}

// Keys and mouse -------------------------------------------------------------------------------------------------

void ScreenView::keyPressEvent(QKeyEvent* event) {
  // Events are handled while a preload runs, so keys can arrive then; they are dropped, F1 and F11
  // included.
  if (preloading_) return;
  if (event->key() == Qt::Key_F11) {
    // Goes through the owning tool rather than changing the window here, so that the tool's own
    // full-screen state is the one that flips.
    if (Screen* owner = window_->owner()) owner->setFullscreenToggle(!owner->fullscreenToggle());
    return;
  }
  if (event->key() == Qt::Key_F1) {
    if (Utils::Ref<HelpManager> help = helpManager()) help->displayContextHelp();
    return;
  }
  key(event, true);
}

void ScreenView::keyReleaseEvent(QKeyEvent* event) {
  if (!preloading_) key(event, false);
}

// Shared by press and release. Keys without a code stop here, and the event is accepted even when
// nobody listens.
void ScreenView::key(QKeyEvent* event, bool press) {
  const unsigned int value = screenKeyValue(event->key());
  if (value == 0) return;
  event->accept();
  if (keyListeners_.empty()) return;
  KeyEvent posted(press ? kKeyPressed : kKeyReleased, value);
  keyListeners_.postEvent(posted);
}

// Qt counts y from the top and the engine from the bottom, hence height() - y. With a 640 by 512
// widget and a virtual extent of 1280 by 1024 both scales are 2, so the point (100, 12) becomes
// (200, 1000). Without a valid focus layer the layer point is (0, 0).
void ScreenView::pointer(const QPointF& at, unsigned int down, unsigned int up, const float* wheel) {
  if (!hasScreen()) return;
  const Maths::Vec2<float> screenPoint(static_cast<float>(at.x()) * scaleX_,
                                       static_cast<float>(height() - at.y()) * scaleY_);
  JeLayer* focus = JeLayer::cast(screen_->mouseFocus());
  const Maths::Vec2<float> layerPoint =
      focus && focus->valid() ? focus->screenToLayer(screenPoint) : Maths::Vec2<float>(0.0f, 0.0f);
  // A wheel step carries no positions, so the points worked out above go unused and wheelEvent()
  // can pass an empty one.
  if (wheel) {
    screen_->updatePointerState(focus, nullptr, nullptr, 0, 0, wheel);
  } else {
    screen_->updatePointerState(focus, &layerPoint, &screenPoint, down, up, nullptr);
  }
}

void ScreenView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // The mask keeps Qt's left, right and middle bits (1, 2 and 4). Extra buttons have higher bits
  // and become 0, which reads as a move without a button change.
  pointer(event->position(), static_cast<unsigned int>(event->button()) & 7u, 0, nullptr);
}

void ScreenView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  pointer(event->position(), 0, static_cast<unsigned int>(event->button()) & 7u, nullptr);
}

void ScreenView::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  pointer(event->position(), 0, 0, nullptr);
}

void ScreenView::wheelEvent(QWheelEvent* event) {
  event->accept();
  const float delta = static_cast<float>(event->angleDelta().y());
  pointer(QPointF(), 0, 0, &delta);
}

// Takes the keyboard focus when the layer has just gained pointer focus, or when a button has just
// gone down while it has it. Releases don't count, because the bit must be both changed and still
// set. Listeners are told afterwards.
int ScreenView::onEvent(PointerEvent& event) {
  if ((event.bstate() & event.changes() & (kFocus | kLeftButton | kRightButton | kMiddleButton)) != 0 &&
      (event.bstate() & kFocus) != 0) {
    setFocus();
  }
  if (!pointerListeners_.empty()) pointerListeners_.postEvent(event);
  return 1;
}

// Focus -------------------------------------------------------------------------------------------------------

void ScreenView::showFocus(bool focused) {
  QWidget* frame = parentWidget();
  if (!frame) return;
  const Maths::Color4b colour = ScreenAppPref::instance().sfcColor(focused ? SFCActive : SFCInactive);
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, QColor(colour.red(), colour.green(), colour.blue()));
  frame->setAutoFillBackground(true);
  frame->setPalette(palette);
}

void ScreenView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  focused_ = true;
  showFocus(true);
  emit focusChanged(true);
}

void ScreenView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  focused_ = false;
  showFocus(false);
  emit focusChanged(false);
}

void ScreenView::onSfcColorChanged(ScreenFocusColor which) {
  // Repaints only if the changed colour is the one on show; the other is read from the preferences
  // at the next focus change.
  if ((which == SFCActive) == focused_) showFocus(focused_);
}

// Size and layout ------------------------------------------------------------------------------------------------

void ScreenView::setDeferringResize(bool deferring) {
  if (deferring) {
    deferring_ = true;
    sizePending_ = false;
    return;
  }
  deferring_ = false;
  if (!sizePending_) return;
  sizePending_ = false;
  applySize(QSize(static_cast<int>(deferredWidth_), static_cast<int>(deferredHeight_)));
}

void ScreenView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (deferring_) {
    deferredWidth_ = static_cast<float>(event->size().width());
    deferredHeight_ = static_cast<float>(event->size().height());
    sizePending_ = true;
    return;
  }
  applySize(event->size());
}

// The order matters: the engine's physical extent must be new before computeScale() and layout()
// read the extents. Preloading comes last because it handles events and can let further resizes
// in.
void ScreenView::applySize(const QSize& size) {
  {
    const BusyBracket busy;
    if (hasScreen()) {
      screen_->setPhysicalExtent(Maths::Vec2<float>(static_cast<float>(size.width()), static_cast<float>(size.height())));
    }
    emit screenResized(static_cast<unsigned int>(size.width()), static_cast<unsigned int>(size.height()));
    computeScale();
  }
  layout();
  preloadScene();
}

// A zero scale stands for "no usable size". It avoids a division by zero and makes pointer()
// report (0, 0) until the widget has an area.
void ScreenView::computeScale() {
  if (!hasScreen() || width() == 0 || height() == 0) {
    scaleX_ = scaleY_ = 0.0f;
    return;
  }
  const Maths::Vec2<float> extent = screen_->virtualExtent();
  scaleX_ = extent.x / static_cast<float>(width());
  scaleY_ = extent.y / static_cast<float>(height());
}

// With a locked ratio, fits the largest such rectangle into the widget and centres it; otherwise
// the layer fills the screen and the ratio follows the widget. Lengths are worked out in pixels,
// then turned into virtual units by fx and fy.
void ScreenView::layout() {
  const BusyBracket busy;
  const float w = static_cast<float>(width());
  const float h = static_cast<float>(height());
  const HJeCameraLayer layer = cameraLayer();
  const bool placed = layer && layer->valid() && hasScreen();
  if (aspectLocked_) {
    if (!hasScreen()) return;
    const Maths::Vec2<float> physical = screen_->physicalExtent();
    const Maths::Vec2<float> virtualExtent = screen_->virtualExtent();
    const float fx = physical.x > 0.0f ? virtualExtent.x / physical.x : 0.0f;
    const float fy = physical.y > 0.0f ? virtualExtent.y / physical.y : 0.0f;
    float shownWidth = w;
    // Full width is tried first. A 1000 by 800 widget at ratio 2 shows 1000 by 500; at 1000 by 400
    // the 500 doesn't fit, so the height becomes 400 and the width 800.
    float shownHeight = std::floor(1.0f / aspectRatio_ * w);
    if (h < shownHeight) {
      shownHeight = h;
      shownWidth = std::floor(h * aspectRatio_);
    }
    if (!placed) return;
    layer->setExtent(Maths::Vec2<float>(shownWidth * fx, shownHeight * fy));
    // The value passed is the margin on one side, not a midpoint. For 500 of 800 pixels shown over
    // a virtual height of 1024, fy is 1.28, the extent 640 and the margin 192, and 192 + 640 + 192
    // fills 1024.
    layer->setCenter(Maths::Vec2<float>((w - shownWidth) * fx * 0.5f, (h - shownHeight) * fy * 0.5f));
    return;
  }
  if (placed) {
    layer->setExtent(screen_->virtualExtent());
    layer->setCenter(Maths::Vec2<float>(0.0f, 0.0f));
  }
  // A widget with no height keeps the last ratio, as dividing by it would give no usable number.
  if (h <= 0.0f) return;
  aspectRatio_ = w / h;
  emit aspectRatioChanged(aspectRatio_);
}

// A refused ratio leaves the previous state, locked or not, untouched. This check is what lets
// layout() divide by the ratio.
void ScreenView::lockAspectRatio(float ratio) {
  if (!std::isfinite(ratio) || ratio <= 0.0f) {
    JECORE_WARNING("The screen's aspect ratio %g is refused: it must be a finite number above 0",
                   static_cast<double>(ratio));
    return;
  }
  aspectRatio_ = ratio;
  aspectLocked_ = true;
  emit aspectRatioChanged(ratio);
  layout();
}

// The locked ratio isn't kept: layout() replaces it with the widget's own and announces that.
void ScreenView::unlockAspectRatio() {
  aspectLocked_ = false;
  layout();
}

// Loads the scope step by step, blocking the caller but handling events so that the progress
// display stays alive. A resize handled in that loop leads back here through applySize(), and the
// preloading_ flag turns that call away.
void ScreenView::preloadScene() {
  if (preloading_ || !JAppPref::instance().preloadScenes()) return;
  preloading_ = true;
  J::Application& app = J::Application::app();
  unsigned int remaining = 0xFFFFFFFFu;
  bool failed = app.preloadScope(remaining, kPreloadMode) != 0;
  // The first call puts the amount still to load into remaining, and that becomes the full scale.
  // If it leaves 40 and a later call 30, the progress shows 10.
  const unsigned int total = remaining;
  if (total != 0 && !failed) {
    Prompter::ProgressRequest request;
    request.label = QStringLiteral("Preloading scene data...");
    request.total = static_cast<int>(std::min(total, 0x7FFFFFFFu));
    request.name = QStringLiteral("Progress");
    request.minimumDuration = 1000;
    const std::unique_ptr<Prompter::Progress> progress = Prompter::current().progress(request);
    progress->setValue(0);
    while (remaining != 0) {
      failed = app.preloadScope(remaining, kPreloadMode) != 0;
      if (failed) break;
      // Capping remaining at total keeps the unsigned subtraction from wrapping around should the
      // amount grow during loading.
      progress->setValue(static_cast<int>(total - std::min(remaining, total)));
      QCoreApplication::processEvents();
    }
    progress->setValue(request.total);
  }
  if (failed) JECORE_WARNING("The scene's preload stopped: part of the scope could not be loaded");
  preloading_ = false;
}

void ScreenView::paintEvent(QPaintEvent*) {
  if (drawsIntoWindow_ || !hasScreen()) return;
  unsigned int frameWidth = 0, frameHeight = 0;
  const unsigned char* frame = J::Screen(*screen_).lastFrame(frameWidth, frameHeight);
  QPainter painter(this);
  if (!frame) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  // The image only wraps the engine's buffer, with rows of 4 bytes per pixel and no padding, so
  // the frame must stay in place until drawImage() is done. It is drawn pixel for pixel from the
  // top left, without scaling.
  const QImage image(frame, static_cast<int>(frameWidth), static_cast<int>(frameHeight),
                     static_cast<qsizetype>(frameWidth) * 4, QImage::Format_RGB32);
  painter.drawImage(QRect(0, 0, static_cast<int>(frameWidth), static_cast<int>(frameHeight)), image);
}

// Layer sets and the camera ---------------------------------------------------------------------------------------

void ScreenView::setNativeCursor(const QCursor* cursor) { QWidget::setCursor(cursor ? *cursor : QCursor(Qt::ArrowCursor)); }

// Adding a set already listed doesn't duplicate it but still activates it. The list keeps the
// plain pointer, so a set must be removed before it is destroyed.
void ScreenView::addLayerSet(LayerSet* set) {
  if (std::find(layerSets_.begin(), layerSets_.end(), set) == layerSets_.end()) layerSets_.insert(layerSets_.begin(), set);
  activateLayerSet(set);
}

// Returns the place the set held before moving to the front, or -1 if it isn't listed. Activating
// C in A, B, C returns 2 and leaves C, A, B. A null set changes nothing and returns the number of
// sets; an empty list gives 0 for any argument.
int ScreenView::activateLayerSet(LayerSet* set) {
  if (layerSets_.empty()) return 0;
  if (!set) return static_cast<int>(layerSets_.size());
  const auto found = std::find(layerSets_.begin(), layerSets_.end(), set);
  if (found == layerSets_.end()) return -1;
  const int place = static_cast<int>(found - layerSets_.begin());
  // The arrow comes first so that the previous set's cursor doesn't linger when the new set has
  // none of its own.
  if (hasScreen()) setNativeCursor(nullptr);
  layerSets_.erase(found);
  layerSets_.insert(layerSets_.begin(), set);
  if (hasScreen()) {
    if (JeLayer* layer = set->layer(); layer && layer->valid()) screen_->setMouseFocus(*layer);
    if (const QCursor* cursor = set->cursor()) setNativeCursor(cursor);
  }
  for (LayerSet* listed : layerSets_) listed->setVisible(listed == set);
  emit activeLayerSetChanged(set);
  return place;
}

bool ScreenView::removeLayerSet(LayerSet* set) {
  const auto found = std::find(layerSets_.begin(), layerSets_.end(), set);
  if (found == layerSets_.end()) return false;
  if (found == layerSets_.begin()) {
    if (hasScreen()) setNativeCursor(nullptr);
    if (layerSets_.size() < 2) {
      emit activeLayerSetChanged(nullptr);
    } else {
      // The next set takes over while the old one is still listed, so activation also hides the
      // old one.
      activateLayerSet(layerSets_[1]);
    }
  }
  // Activation reorders the list and invalidates the iterator found above, so the set has to be
  // looked up again.
  layerSets_.erase(std::find(layerSets_.begin(), layerSets_.end(), set));
  return true;
}

// The cursor is stored in the camera's set and shown at once only if that set is active; otherwise
// activateLayerSet() applies it later. Without a camera the request is dropped.
void ScreenView::setCursor(const QCursor& cursor) {
  if (!cameraSet_) return;
  cameraSet_->setCursor(cursor);
  if (activeLayerSet() == cameraSet_.get() && hasScreen()) setNativeCursor(cameraSet_->cursor());
}

// A valid camera reuses the existing layer or makes one, and an invalid camera removes it. An
// invalid camera with no layer, or a valid one with neither layer nor screen, changes nothing.
void ScreenView::setCamera(const J::Camera& camera) {
  bool madeLayer = false;
  {
    const BusyBracket busy;
    if (camera.valid() && cameraSet_) {
      cameraSet_->cameraLayer()->setCamera(camera);
      activateLayerSet(cameraSet_.get());
    } else if (camera.valid() && hasScreen()) {
      HJeCameraLayer layer;
      JeCameraLayer::create(layer, *screen_, camera, Maths::Vec2<float>(0.0f, 0.0f), Maths::Vec2<float>(1280.0f, 1024.0f),
                            Maths::Vec2<float>(0.0f, 0.0f));
      layer->addPointerListener(*this);
      cameraSet_ = std::make_unique<CameraLayerSet>(layer);
      addLayerSet(cameraSet_.get());
      emit cameraLayerChanged(layer);
      madeLayer = true;
    } else if (!camera.valid() && cameraSet_) {
      // The set leaves the list and listeners hear of an empty layer before the set is destroyed,
      // so neither is left holding it.
      removeLayerSet(cameraSet_.get());
      emit cameraLayerChanged(HJeCameraLayer());
      cameraSet_.reset();
    }
  }
  // A new layer starts with a fixed extent, so it must be fitted to the present widget size and
  // ratio; a reused one already has been.
  if (madeLayer) layout();
}

// A name that isn't found should give an invalid camera, which the other overload takes as a
// request to remove the current one.
void ScreenView::setCamera(const QString& name) {
  if (!hasScreen()) return;
  J::Camera found;
  {
    const BusyBracket busy;
    found = J::Camera::find(name.toUtf8().constData());
  }
  setCamera(found);
}

}  // namespace JEditor
