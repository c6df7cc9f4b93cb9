/*
 * Builds the sub-managers in a fixed order, runs the start-up around them and takes them down
 * again. startUp loads the plug-ins first, makes the other sub-managers, then initialises the
 * tools in two stages, one on each side of making the main window. The accessors hand out
 * references to the sub-managers, while status text, the splash and engine ticks are passed on to
 * the window, the widget and the application object.
 */
#include "manager_impl.h"

#include <QtGui/QGuiApplication>

#include "help/help_manager_impl.h"
#include "history_manager_impl.h"
#include "log/log_manager_impl.h"
#include "je_qt_app.h"
#include "jemanager/debug_window.h"
#include "jemanager/file_manager.h"
#include "jemanager/help_manager.h"
#include "jemanager/help_pref.h"
#include "jemanager/history_manager.h"
#include "jemanager/log_manager.h"
#include "jemanager/prefs_manager.h"
#include "jemanager/print_manager.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/application.h"
#include "jemanager/uipref.h"
#include "prefs/prefs_manager_impl.h"
#include "print_manager_impl.h"
#include "tick_handler.h"

namespace JEditor {

ManagerImpl::ManagerImpl() = default;

ManagerImpl::~ManagerImpl() {
  munger_ = nullptr;
  J::Application::app().removeListener(this);
  // The window is destroyed explicitly, while the other sub-managers still exist, and not whenever
  // the last reference to the user-interface manager happens to go.
  if (uiManager_) uiManager_->destroyMainWindow();
  uiManager_ = nullptr;
  prefsManager_ = nullptr;
  printManager_ = nullptr;
  logManager_ = nullptr;
  fileManager_ = nullptr;
  historyManager_ = nullptr;
  helpManager_ = nullptr;
  pluginManager_ = nullptr;
  // Qt needs the application object to outlive the widgets, so it goes last.
  delete JeQtApp::instance();
}

// While the plug-ins load, the plug-in manager is the one sub-manager: the plug-ins' static objects and the
// tools' constructors can use only it and the manager. The start file opens once the main window shows.
void ManagerImpl::startUp(const QString& startFile, QWidget* splash) {
  splash_ = splash;
  pluginManager_ = new PluginManagerImpl;
  pluginManager_->load(*this);
  helpManager_ = new HelpManagerImpl(HelpPref::instance());
  const UIPref& ui = UIPref::instance();
  auto* history = new HistoryManagerImpl(static_cast<int>(ui.historySize()), static_cast<int>(ui.menuHistorySize()));
  historyManager_ = history;
  fileManager_ = new FileManagerImpl(*this, startFile);
  logManager_ = new LogManagerImpl(*this);
  // The history object is the receiver of both connections, so Qt drops them when it is destroyed.
  QObject::connect(&ui, &UIPref::changedHistorySize, history, &HistoryManagerImpl::setHistorySize);
  QObject::connect(&ui, &UIPref::changedMenuHistorySize, history, &HistoryManagerImpl::setMenuHistorySize);
  prefsManager_ = new PrefsManagerImpl(*pluginManager_, fileManager_.get());
  printManager_ = new PrintManagerImpl(*this);
  uiManager_ = new UIManagerImpl(this);
  J::Application::app().addListener(this);
  // Stage 0 runs with the sub-managers made but no main window; stage 1, below, runs with the
  // window made but not yet shown.
  pluginManager_->initialiseTools(0);
  pluginManager_->postStart();
  uiManager_->makeMainWindow();
  pluginManager_->initialiseTools(1);
  uiManager_->showMainWindow();
  hideSplash();
  fileManager_->openStartFile();
}

Utils::Ref<PluginManager> ManagerImpl::pluginManager() { return Utils::Ref<PluginManager>(pluginManager_); }
Utils::Ref<UIManager> ManagerImpl::uiManager() { return Utils::Ref<UIManager>(uiManager_); }
Utils::Ref<HelpManager> ManagerImpl::helpManager() { return helpManager_; }
Utils::Ref<HistoryManager> ManagerImpl::historyManager() { return historyManager_; }
Utils::Ref<FileManager> ManagerImpl::fileManager() { return Utils::Ref<FileManager>(fileManager_); }
Utils::Ref<LogManager> ManagerImpl::logManager() { return logManager_; }
Utils::Ref<PrefsManager> ManagerImpl::prefsManager() { return prefsManager_; }
Utils::Ref<PrintManager> ManagerImpl::printManager() { return printManager_; }

void ManagerImpl::statusMessage(const QString& text, int milliseconds) {
  // Text sent while there is no user-interface manager or no main window is dropped.
  if (MainWindow* window = uiManager_ ? uiManager_->mainWindow() : nullptr) window->statusMessage(text, milliseconds);
}

OsEventMunger* ManagerImpl::setScreenEventMunger(ScreenEventMunger* munger) {
  munger_ = munger;
  JeQtApp* application = JeQtApp::instance();
  // The munger is remembered even without an application object, but the caller then gets null.
  if (!application) return nullptr;
  application->setScreenEventMunger(munger);
  return application;
}

bool ManagerImpl::devMode() { return UIPref::instance().devMode(); }

void ManagerImpl::hideSplash() {
  if (!splash_) return;
  splash_->hide();
  // Makes the hide reach the window system now, since the caller may go on to block, as the
  // message about an empty plug-ins path does.
  QGuiApplication::sync();
}

void ManagerImpl::onTick(double time) {
  if (JeQtApp* application = JeQtApp::instance()) {
    // postEvent takes ownership of the event and returns without running the handler.
    QCoreApplication::postEvent(application->tickHandler(), new QEvent(QEvent::User));
  }
  DebugWindow::onTick(time);
}

}  // namespace JEditor
