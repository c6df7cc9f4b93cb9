/*
 * Runs the main window from creation to teardown and moves dialogs and docks to the chosen
 * monitor. Docks added before onFirstShow wait in pendingDocks_, then pass through addDockWindow a
 * second time. Docks and other widgets share one cascade.
 */
#include "user_interface_manager_impl.h"

#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>

#include "jemanager/mgr_utils.h"
#include "jemanager/monitor_pref.h"
#include "jemanager/uipref.h"

namespace JEditor {

namespace {

const QPoint kFirstOffset(5, 25);
const QPoint kCascadeStep(20, 20);

}  // namespace

UIManager::UIManager() = default;
UIManager::~UIManager() = default;

UIManagerImpl::UIManagerImpl(Manager* manager) : manager_(manager) {}

UIManagerImpl::~UIManagerImpl() {
  // The main window was given this manager, so it goes while the manager's other fields still
  // exist.
  destroyMainWindow();
  pendingDocks_.clear();
}

QApplication* UIManagerImpl::application() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

void UIManagerImpl::makeMainWindow() {
  mainWindow_ = std::make_unique<MainWindowImpl>(this, manager_, kMainWidth, kMainHeight, QString());
}

void UIManagerImpl::showMainWindow() {
  if (!mainWindow_) return;
  if (MgrUtils::readConfigString("JEditor.Manager.MainWindow.IsMaximized") == QLatin1String("yes")) {
    mainWindow_->widget()->showMaximized();
  } else {
    mainWindow_->widget()->show();
  }
}

void UIManagerImpl::onFirstShow() {
  // Cleared before the signal, so that a dock added by a slot, or by the loop below, is placed and
  // not queued again.
  beforeEventLoop_ = false;
  emit startedEventLoop();
  const QList<QPointer<QDockWidget>> pending = pendingDocks_;
  pendingDocks_.clear();
  // A dock destroyed while it waited has become null here, and addDockWindow skips it.
  for (const QPointer<QDockWidget>& dock : pending) addDockWindow(dock);
}

void UIManagerImpl::hideMainWindow(bool hide) {
  if (mainWindow_) mainWindow_->widget()->setHidden(hide);
}

bool UIManagerImpl::mainWindowHidden() { return !mainWindow_ || mainWindow_->widget()->isHidden(); }

QWidget* UIManagerImpl::dialogParent() { return mainWindow_ && UIPref::instance().kidsOnTop() ? mainWindow_->widget() : nullptr; }

// The dialog monitor is the chosen one, or the primary one when that is no longer there. Placements cascade
// from its corner and start again once they pass half its size.
void UIManagerImpl::placeOnDialogScreen(QWidget* widget) {
  if (!widget || widget->testAttribute(Qt::WA_ShowModal)) return;
  const QScreen* holder = QGuiApplication::screenAt(widget->pos());
  if (!holder) return;
  const QList<QScreen*> screens = QGuiApplication::screens();
  const unsigned int display = MonitorPref::instance().dialogDisplay();
  // With two screens, 0 and 1 choose one and 2 or more means the primary.
  const QScreen* dialogScreen = display < static_cast<unsigned int>(screens.size())
                                    ? screens[static_cast<int>(display)]
                                    : QGuiApplication::primaryScreen();
  if (!dialogScreen || holder == dialogScreen) return;
  // (-1, -1) means nothing has been placed yet.
  QPoint offset = cascade_ == QPoint(-1, -1) ? kFirstOffset : cascade_ + kCascadeStep;
  const QRect area = dialogScreen->geometry();
  // On an 800 by 600 screen the fourteenth placement is at (265, 285); the next y, 305, passes
  // 300, so it returns to (5, 25).
  if (area.width() / 2 < offset.x() || area.height() / 2 < offset.y()) offset = kFirstOffset;
  cascade_ = offset;
  widget->move(area.topLeft() + offset);
}

void UIManagerImpl::addDockWindow(QDockWidget* dockWindow) {
  if (!dockWindow) return;
  if (beforeEventLoop_) {
    pendingDocks_.append(dockWindow);
    return;
  }
  if (!MonitorPref::instance().undocked()) return;
  // Floating comes first: it makes the dock a window of its own, whose position is in the screen
  // coordinates that placeOnDialogScreen looks up.
  dockWindow->setFloating(true);
  placeOnDialogScreen(dockWindow);
}

}  // namespace JEditor
