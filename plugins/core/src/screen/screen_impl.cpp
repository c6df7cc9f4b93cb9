/*
 * Runs the screen tool: it puts up the window with the 3-D view, its tool bar and menu, and passes
 * calls on to the view when there is one. The toggle actions hold the aspect lock and the
 * background override, while the background colour lives in the scene-data tool. Clicks on them
 * change the view or the scene data and mark the project changed; project loading and undo set the
 * same actions under guard_, which silences their slots. initialise makes the project connections
 * in stage 0 and the tool bar and window in stage 1.
 */
#include "screen/screen_impl.h"

#include <QtGui/QAction>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QValidator>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

#include <cmath>

#include "jejwidgets/jdata.h"
#include "jemanager/file_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/prompter.h"
#include "jemanager/user_interface_manager.h"
#include "screen/screen_bg_hist_item.h"
#include "screen/screen_builder.h"
#include "screen/screen_view.h"
#include "screen/screen_widget.h"
#include "screen/stall_warning.h"

namespace JEditor {

namespace {

constexpr const char kCameraSelectKey[] = "vesk/core/cameraselect";

struct PresetSize {
  unsigned int width;
  unsigned int height;
};
// The order matters: onClickSize1 to onClickSize5 pass the indices 0 to 4, and createToolbar pairs
// each slot with the text of the same row. A further size also needs a slot, an entry in sizeSlots
// and a higher loop bound.
constexpr PresetSize kPresetSizes[] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};

// The limits given to the edit's validator. The warning in onEditAspectCustom spells out 0.1 and
// 10 in its text, so a change here must be made there too.
constexpr double kLowestCustomRatio = 0.1;
constexpr double kHighestCustomRatio = 10.0;
// Ratios at or below this show as an empty edit.
constexpr float kSmallestShownRatio = 0.001f;

Manager* manager() { return Manager::instance(); }

MainWindow* mainWindow() {
  const Utils::Ref<UIManager> ui = manager() ? manager()->uiManager() : Utils::Ref<UIManager>();
  return ui ? ui->mainWindow() : nullptr;
}

// A tool bar picture: the label's first letters in a square, light when the action is on.
QPixmap pictureOf(const QString& label, bool on) {
  QPixmap picture(22, 22);
  picture.fill(on ? QColor(0xff, 0xe0, 0x80) : QColor(0xe0, 0xe0, 0xe0));
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 21, 21);
  QFont font = painter.font();
  font.setPixelSize(8);
  painter.setFont(font);
  // Only four characters are drawn: "2.35:1" shows as "2.35" and "Fullscreen" as "Full".
  painter.drawText(picture.rect(), Qt::AlignCenter, label.left(4));
  return picture;
}

QIcon toggleIcon(const QString& label) {
  QIcon icon;
  icon.addPixmap(pictureOf(label, false), QIcon::Normal, QIcon::Off);
  icon.addPixmap(pictureOf(label, true), QIcon::Normal, QIcon::On);
  return icon;
}

// Actions are null until createToolbar has made them, and a null one is passed over. A real change
// of state fires toggled and with it the action's slot, so callers that want no side effects must
// hold a Guard.
void setChecked(QAction* action, bool on) {
  if (action) action->setChecked(on);
}

}  // namespace

// Sets a flag for the length of a scope and then puts back the value it found, not false, so an
// inner guard that ends leaves an outer one in force.
class ScreenImpl::Guard {
 public:
  explicit Guard(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~Guard() { flag_ = was_; }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  bool& flag_;
  bool was_;
};

ScreenImpl::ScreenImpl() = default;

ScreenImpl::~ScreenImpl() {
  // Announced first, while the window and its view can still be reached.
  emit destroyingScreen();
  stallWarning_ = nullptr;
  // In the workspace the window goes with its frame.
  QWidget* frame = window_ ? qobject_cast<QMdiSubWindow*>(window_->parentWidget()) : nullptr;
  delete (frame ? frame : window_.data());
}

ToolInfo* ScreenImpl::info() { return &screenInfo(); }

// Stage 1 makes the tool bar before the window, so the actions are there when createWindow emits
// screenCreated. Running it again makes neither a second tool bar nor a second window.
void ScreenImpl::initialise(int stage) {
  if (stage == 0) connectToProject();
  if (stage != 1) return;
  createToolbar(true);
  if (!window_) createWindow();
  stallWarning_ = new StallWarning;
}

void ScreenImpl::connectToProject() {
  if (!manager()) return;
  if (const Utils::Ref<FileManager> files = manager()->fileManager()) {
    connect(files.get(), &FileManager::closeClearData, this, &ScreenImpl::clear);
    connect(files.get(), &FileManager::openCompleted, this, &ScreenImpl::onFileOpenCompleted);
  }
  const Utils::Ref<PluginManager> plugins = manager()->pluginManager();
  const Utils::Ref<Tool> cameras = plugins ? plugins->tool(QString::fromUtf8(kCameraSelectKey)) : Utils::Ref<Tool>();
  // The selection tool is known here only as a QObject, so the connection goes by signature text,
  // which the compiler does not check. A renamed signal or slot would fail only at run time, and
  // the screen would stop following the active camera.
  if (auto* selection = dynamic_cast<QObject*>(cameras.get())) {
    connect(selection, SIGNAL(activeCameraChanged(J::Camera)), this, SLOT(setCamera(J::Camera)));
  }
}

void ScreenImpl::createWindow() {
  if (const Utils::Ref<UIManager> ui = manager() ? manager()->uiManager() : Utils::Ref<UIManager>()) {
    // The window is maximised below and once more when the event loop has started.
    connect(ui.get(), &UIManager::startedEventLoop, this, &ScreenImpl::onStartedEventLoop);
  }
  window_ = new ScreenWidget(this);
  // The window's signals are passed on as the tool's own, so listeners can connect to the tool
  // without knowing the window.
  connect(window_, &ScreenWidget::aspectRatioChanged, this, &ScreenImpl::onScreenAspectRatioChanged);
  connect(window_, &ScreenWidget::focusChanged, this, &Screen::focusChanged);
  connect(window_, &ScreenWidget::screenResized, this, &Screen::screenResized);
  connect(window_, &ScreenWidget::cameraLayerChanged, this, &Screen::cameraLayerChanged);
  connect(window_, &ScreenWidget::viewCreated, this, &Screen::screenCreated);
  connect(window_, &ScreenWidget::destroyingView, this, &Screen::destroyingScreen);
  // The first view was made in the window's constructor, before these connections.
  emit screenCreated();
  showMaximised();
}

void ScreenImpl::showMaximised() {
  if (!window_) return;
  window_->show();
  // In the workspace its frame maximises; the window itself then follows the frame.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(window_->parentWidget())) {
    frame->showMaximized();
  } else {
    window_->showMaximized();
  }
}

void ScreenImpl::onStartedEventLoop() { showMaximised(); }

// Asked of the window each time and not kept. It is null before the window exists, so the methods
// below test it and otherwise do nothing or return an empty or neutral value.
ScreenView* ScreenImpl::view() const { return window_ ? window_->view() : nullptr; }

// Passed to the view ---------------------------------------------------------------------------------------

float ScreenImpl::aspectRatio() { return view() ? view()->aspectRatio() : 1.0f; }

// Read from the toggles and not from the view, as aspectType does.
bool ScreenImpl::aspectLocked() {
  for (QAction* action : {aspectWide_, aspectNormal_, aspectCustom_}) {
    if (action && action->isChecked()) return true;
  }
  return false;
}

ScreenWidget* ScreenImpl::widget() { return window_; }

J::Screen ScreenImpl::screen() { return view() ? view()->screen() : J::Screen(); }

HJeCameraLayer ScreenImpl::cameraLayer() { return view() ? view()->cameraLayer() : HJeCameraLayer(); }

J::Camera ScreenImpl::camera() { return view() ? view()->camera() : J::Camera(); }

void ScreenImpl::addKeyListener(KeyListener& listener) {
  if (view()) view()->addKeyListener(listener);
}

bool ScreenImpl::removeKeyListener(KeyListener& listener) { return view() && view()->removeKeyListener(listener); }

void ScreenImpl::addPointerListener(PointerListener& listener) {
  if (view()) view()->addPointerListener(listener);
}

bool ScreenImpl::removePointerListener(PointerListener& listener) {
  return view() && view()->removePointerListener(listener);
}

void ScreenImpl::addLayerSet(LayerSet* set) {
  if (view()) view()->addLayerSet(set);
}

bool ScreenImpl::removeLayerSet(LayerSet* set) { return view() && view()->removeLayerSet(set); }

int ScreenImpl::activateLayerSet(LayerSet* set) { return view() ? view()->activateLayerSet(set) : 0; }

LayerSet* ScreenImpl::activeLayerSet() { return view() ? view()->activeLayerSet() : nullptr; }

void ScreenImpl::preloadScene() {
  if (view()) view()->preloadScene();
}

void ScreenImpl::setCamera(const char* name) {
  if (view()) view()->setCamera(QString::fromUtf8(name ? name : ""));
}

void ScreenImpl::setCamera(const J::Camera& camera) {
  if (view()) view()->setCamera(camera);
}

void ScreenImpl::setCursor(const QCursor& cursor) {
  if (view()) view()->setCursor(cursor);
}

// Tool bar and menu ----------------------------------------------------------------------------------------

void ScreenImpl::createToolbar(bool fullscreenEnabled) {
  MainWindow* main = mainWindow();
  // Without a main window nothing is made and the actions stay null, which is why other methods
  // test them.
  if (toolBar_ || !main) return;
  QMainWindow* window = main->widget();
  toolBar_ = new QToolBar(tr("Screen"), window);
  toolBar_->setObjectName(QStringLiteral("ScreenToolbar"));
  window->addToolBar(Qt::TopToolBarArea, toolBar_);
  popup_ = new QMenu(window);
  popup_->setObjectName(QStringLiteral("ScreenPopup"));
  main->insertMenu(MainWindow::kToolsMenu, tr("Screen"), popup_);

  // The same QAction goes into the tool bar and the menu, so both show one checked and enabled
  // state. Toggles are wired to toggled, which fires for setChecked in code as well as for a
  // click; that is what makes guard_ necessary.
  const auto add = [&](const QString& text, const QString& tip, bool toggle, void (ScreenImpl::*slot)()) {
    auto* action = new QAction(text, window);
    action->setToolTip(tip);
    if (toggle) {
      action->setCheckable(true);
      action->setIcon(toggleIcon(text));
      connect(action, &QAction::toggled, this, slot);
    } else {
      action->setIcon(QIcon(pictureOf(text, false)));
      connect(action, &QAction::triggered, this, slot);
    }
    toolBar_->addAction(action);
    popup_->addAction(action);
    return action;
  };
  aspectWide_ = add(tr("2.35:1"), tr("Select 2.35:1 aspect ratio"), true, &ScreenImpl::onClickAspectWide);
  aspectNormal_ = add(tr("1.33:1"), tr("Select 1.33:1 aspect ratio"), true, &ScreenImpl::onClickAspectNormal);
  aspectCustom_ = add(tr("Custom"), tr("Select custom aspect ratio"), true, &ScreenImpl::onClickAspectCustom);

  customEdit_ = new FocusLineEdit(QString::number(1.0, 'g', 6), toolBar_, "edtCustom_");
  customEdit_->setFixedSize(60, 20);
  customEdit_->setEnabled(false);
  auto* validator = new QDoubleValidator(kLowestCustomRatio, kHighestCustomRatio, 3, customEdit_);
  validator->setObjectName(QStringLiteral("edtCustomVal_"));
  // The C locale fixes the point as decimal separator, matching QString::toFloat in editRatio and
  // QString::number in showCustomRatio.
  validator->setLocale(QLocale::c());
  customEdit_->setValidator(validator);
  connect(customEdit_, &FocusLineEdit::lostFocus, this, &ScreenImpl::onEditAspectCustom);
  toolBar_->addWidget(customEdit_);
  toolBar_->addSeparator();
  popup_->addSeparator();

  void (ScreenImpl::*const sizeSlots[])() = {&ScreenImpl::onClickSize1, &ScreenImpl::onClickSize2,
                                              &ScreenImpl::onClickSize3, &ScreenImpl::onClickSize4,
                                              &ScreenImpl::onClickSize5};
  for (int index = 0; index < 5; ++index) {
    const QString text = QStringLiteral("%1x%2").arg(kPresetSizes[index].width).arg(kPresetSizes[index].height);
    add(text, tr("Screen size ") + text, false, sizeSlots[index]);
  }
  toolBar_->addSeparator();
  popup_->addSeparator();

  fullscreen_ = add(tr("Fullscreen"), tr("Fullscreen the host 3D window (F11)"), true, &ScreenImpl::onClickFullscreen);
  fullscreen_->setShortcut(QKeySequence(Qt::Key_F11));
  fullscreen_->setEnabled(fullscreenEnabled);
  bgOverride_ = add(tr("Override Background colour"), tr("Override Background colour and fogging settings"), true,
                    &ScreenImpl::onClickBgColour);
  bgChoose_ = add(tr("Choose Background colour"), tr("Choose Background colour"), false,
                  &ScreenImpl::onClickBgColourChoose);
  // Choosing a colour goes with the override: onClickBgColour and setBackground enable this action
  // when the override is on.
  bgChoose_->setEnabled(false);
}

// Aspect ---------------------------------------------------------------------------------------------------

void ScreenImpl::onClickAspectWide() { onClickAspect(aspectWide_, kWideRatio); }

void ScreenImpl::onClickAspectNormal() { onClickAspect(aspectNormal_, kNormalRatio); }

void ScreenImpl::onClickAspectCustom() {
  float ratio = customRatio_;
  // editRatio leaves ratio alone when the text is not acceptable, so the last good ratio serves.
  // With 1.85 kept and an empty edit, the lock is 1.85.
  if (aspectCustom_ && aspectCustom_->isChecked()) editRatio(ratio);
  onClickAspect(aspectCustom_, ratio);
}

void ScreenImpl::onClickAspect(QAction* action, float ratio) {
  if (guard_ || !action) return;
  if (action->isChecked()) {
    {
      // The three toggles exclude one another. With 2.35:1 on, a click on 1.33:1 unchecks the
      // first; without the guard that would run its slot, whose unlockAspectRatio would turn
      // 1.33:1 off again.
      const Guard guard(guard_);
      for (QAction* other : {aspectWide_, aspectNormal_, aspectCustom_}) {
        if (other != action) setChecked(other, false);
      }
      customEdit_->setEnabled(action == aspectCustom_);
    }
    if (action == aspectCustom_) customRatio_ = ratio;
    lockTo(ratio);
  } else {
    unlockAspectRatio();
  }
  markChanged();
}

void ScreenImpl::onEditAspectCustom() {
  if (guard_) return;
  float ratio = 0.0f;
  // A refused text changes no lock. The edit is put back before the message shows: typing 12 while
  // 1.85 is kept brings 1.85 back and then warns.
  if (!editRatio(ratio)) {
    const QString kept = QString::number(customRatio_, 'g', 6);
    showCustomRatio(customRatio_);
    Prompter::Message message;
    message.kind = Prompter::Kind::Warning;
    message.parent = toolBar_;
    message.caption = tr("Custom Aspect Ratio");
    message.text = tr("The custom aspect ratio must be a number from 0.1 to 10. The ratio stays %1.").arg(kept);
    Prompter::current().message(message);
    return;
  }
  customRatio_ = ratio;
  lockTo(ratio);
  markChanged();
}

// Writes ratio only on success, which onClickAspectCustom relies on. Anything short of Acceptable
// is refused, since the validator also has an intermediate state for unfinished text such as an
// empty edit.
bool ScreenImpl::editRatio(float& ratio) const {
  if (!customEdit_) return false;
  QString text = customEdit_->text();
  int position = 0;
  if (customEdit_->validator()->validate(text, position) != QValidator::Acceptable) return false;
  bool number = false;
  const float value = text.toFloat(&number);
  if (!number) return false;
  ratio = value;
  return true;
}

void ScreenImpl::showCustomRatio(float ratio) {
  if (customEdit_) {
    customEdit_->setText(std::fabs(ratio) > kSmallestShownRatio ? QString::number(ratio, 'g', 6) : QString());
  }
}

// Leaves the toggles to the caller, and tells listeners the ratio even when there is no view to
// lock.
void ScreenImpl::lockTo(float ratio) {
  if (view()) view()->lockAspectRatio(ratio);
  emit aspectRatioChanged(ratio);
}

void ScreenImpl::turnAspectActionsOff() {
  for (QAction* action : {aspectWide_, aspectNormal_, aspectCustom_}) setChecked(action, false);
}

void ScreenImpl::setAspectRatio(float ratio) {
  setChecked(aspectWide_, false);
  setChecked(aspectNormal_, false);
  setChecked(aspectCustom_, true);
  if (customEdit_) customEdit_->setEnabled(true);
  customRatio_ = ratio;
  lockTo(ratio);
}

void ScreenImpl::unlockAspectRatio() {
  // Outside a guard, turning off a checked toggle runs its slot, which calls this method again.
  // That toggle is off by then, so the nesting ends.
  turnAspectActionsOff();
  if (customEdit_) customEdit_->setEnabled(false);
  if (view()) view()->unlockAspectRatio();
  emit aspectRatioUnlocked();
}

void ScreenImpl::setAspectFromProject(unsigned int type, float ratio) {
  // Keeps the toggles' slots from running, so that opening or closing a project does not mark it
  // changed.
  const Guard guard(guard_);
  // A ratio of 0 empties the edit and makes customRatio_ the default. With type kAspectWide and
  // ratio 1.85 the view locks to kWideRatio, while 1.85 stays in the edit and goes into the next
  // save.
  showCustomRatio(ratio);
  turnAspectActionsOff();
  if (customEdit_) customEdit_->setEnabled(type == kAspectCustom);
  // The ratio the edit shows is the one a later save keeps, whatever the lock.
  customRatio_ = ratio > 0.0f ? ratio : kDefaultCustomRatio;
  switch (type) {
    case kAspectNone: unlockAspectRatio(); break;
    case kAspectWide:
      setChecked(aspectWide_, true);
      lockTo(kWideRatio);
      break;
    case kAspectNormal:
      setChecked(aspectNormal_, true);
      lockTo(kNormalRatio);
      break;
    case kAspectCustom:
      setChecked(aspectCustom_, true);
      lockTo(ratio);
      break;
    default: break;
  }
}

void ScreenImpl::onScreenAspectRatioChanged(float ratio) { emit aspectRatioChanged(ratio); }

// ScreenDataHandler::write stores this number and setAspectFromProject takes it back.
unsigned int ScreenImpl::aspectType() const {
  if (aspectWide_ && aspectWide_->isChecked()) return kAspectWide;
  if (aspectNormal_ && aspectNormal_->isChecked()) return kAspectNormal;
  if (aspectCustom_ && aspectCustom_->isChecked()) return kAspectCustom;
  return kAspectNone;
}

float ScreenImpl::customAspectRatio() const { return customRatio_; }

// Size and full screen -------------------------------------------------------------------------------------

void ScreenImpl::setSize(unsigned int width, unsigned int height) {
  if (window_ && view()) {
    // In the workspace the window's frame is what the user sizes; the view follows it.
    QWidget* frame = window_->parentWidget() ? window_->parentWidget() : window_;
    // Must come before the sizes are read, or they would be those of a maximised frame.
    frame->showNormal();
    const QSize outer = frame->size();
    const QSize inner = view()->size();
    // Keeps what the frame adds round the view: a frame of 700x560 round a view of 640x480, asked
    // for 800x600, becomes 860x680.
    frame->resize(outer.width() + static_cast<int>(width) - inner.width(),
                  outer.height() + static_cast<int>(height) - inner.height());
  }
  emit sizeChanged(width, height);
}

void ScreenImpl::setPresetSize(int index) { setSize(kPresetSizes[index].width, kPresetSizes[index].height); }

void ScreenImpl::onClickSize1() { setPresetSize(0); }
void ScreenImpl::onClickSize2() { setPresetSize(1); }
void ScreenImpl::onClickSize3() { setPresetSize(2); }
void ScreenImpl::onClickSize4() { setPresetSize(3); }
void ScreenImpl::onClickSize5() { setPresetSize(4); }

void ScreenImpl::onClickFullscreen() {
  const bool on = fullscreen_->isChecked();
  // Sent before the window switches. This slot also runs when setFullscreenToggle changes the
  // action, as toggled fires for both.
  emit fullscreenRequested(on);
  if (window_) window_->setFullScreen(on);
}

void ScreenImpl::setFullscreenToggle(bool on) {
  // A disabled action drops the request. Setting the state it already has fires nothing, so the
  // window is left alone.
  if (toolBar_ && fullscreen_ && fullscreen_->isEnabled()) fullscreen_->setChecked(on);
}

bool ScreenImpl::fullscreenToggle() {
  return toolBar_ && fullscreen_ && fullscreen_->isEnabled() && fullscreen_->isChecked();
}

// Background -----------------------------------------------------------------------------------------------

JData* ScreenImpl::sceneData() {
  // Null when the manager, its plug-in manager or the scene-data tool is absent; callers must test
  // it.
  const Utils::Ref<PluginManager> plugins = manager() ? manager()->pluginManager() : Utils::Ref<PluginManager>();
  const Utils::Ref<Tool> tool = plugins ? plugins->tool(QString::fromUtf8(JData::kToolKey)) : Utils::Ref<Tool>();
  return dynamic_cast<JData*>(tool.get());
}

void ScreenImpl::markChanged() {
  if (const Utils::Ref<FileManager> files = manager() ? manager()->fileManager() : Utils::Ref<FileManager>()) {
    files->setProjectChanged();
  }
}

bool ScreenImpl::backgroundOverridden() const { return bgOverride_ && bgOverride_->isChecked(); }

void ScreenImpl::setBackground(bool on, unsigned int colour) {
  // Without it a changed flag would run onClickBgColour, which adds an undo step and marks the
  // project. Undo itself comes through here and must not record a new step.
  const Guard guard(guard_);
  JData* data = sceneData();
  setChecked(bgOverride_, on);
  if (bgChoose_) bgChoose_->setEnabled(on && data);
  if (!data) return;
  data->setBackgroundOverride(on);
  data->setBackgroundColour(colour);
}

// Call it after the change: the redo state is read from the scene data as it now stands, while the
// undo state is handed in.
void ScreenImpl::recordBackground(JData& data, bool overrideBefore, unsigned int colourBefore) {
  markChanged();
  const Utils::Ref<ScreenBGHistItem> item(new ScreenBGHistItem(*this));
  item->setUndoState(overrideBefore, colourBefore);
  item->setRedoState(data.backgroundOverride(), data.backgroundColour());
  if (const Utils::Ref<HistoryManager> history = manager() ? manager()->historyManager() : Utils::Ref<HistoryManager>()) {
    history->add(Utils::Ref<HistoryItem>(item.get()));
  }
}

void ScreenImpl::onClickBgColour() {
  JData* data = sceneData();
  if (guard_ || !data) return;
  // Both values are read before the switch, as the undo step needs the old ones.
  const bool overrideBefore = data->backgroundOverride();
  const unsigned int colourBefore = data->backgroundColour();
  const bool on = bgOverride_->isChecked();
  bgChoose_->setEnabled(on);
  data->setBackgroundOverride(on);
  recordBackground(*data, overrideBefore, colourBefore);
}

void ScreenImpl::onClickBgColourChoose() {
  JData* data = sceneData();
  if (guard_ || !data) return;
  const bool overrideBefore = data->backgroundOverride();
  const unsigned int colourBefore = data->backgroundColour();
  Prompter::ColourChoice choice;
  // The mask drops the alpha, so 0xff102030 is offered as 0x102030.
  choice.initial = QColor::fromRgb(colourBefore & 0x00ffffffu);
  choice.name = QStringLiteral("ScreenBgColor");
  const QColor chosen = Prompter::current().colour(choice);
  // Leaving here, or below on an unchanged colour, adds no empty undo step and does not mark the
  // project.
  if (!chosen.isValid()) return;
  const unsigned int colour = chosen.rgb() | kOpaqueBlack;
  if (colour == colourBefore) return;
  data->setBackgroundColour(colour);
  recordBackground(*data, overrideBefore, colourBefore);
}

// Project --------------------------------------------------------------------------------------------------

void ScreenImpl::onFileOpenCompleted(const QString&) {}

// Runs on the file manager's closeClearData: it lets go of the camera and returns the lock and
// background to their defaults. Both setters work under a guard, so closing records no undo step.
void ScreenImpl::clear() {
  if (view()) view()->setCamera(J::Camera());
  setAspectFromProject(kAspectNone, 0.0f);
  setBackground(false, kOpaqueBlack);
}

}  // namespace JEditor
