/*
 * Wraps a MainWindowWidget behind the MainWindow interface and links its close request to the
 * managers. The widget's signal is passed on as this object's own, which the file and preferences
 * managers listen to.
 */
#include "main_window_impl.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>

#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_manager.h"

namespace JEditor {

MainWindow::MainWindow() = default;
MainWindow::~MainWindow() = default;

MainWindowImpl::MainWindowImpl(UIManagerImpl* owner, Manager* manager, int width, int height, const QString& caption)
    : widget_(new MainWindowWidget(owner, manager, width, height, caption)) {
  connect(widget_, &MainWindowWidget::closeRequested, this, &MainWindow::closeRequested);
  // Qt calls slots in the order they were connected, so the file manager hears of a close before
  // the preferences are saved. Without a manager neither connection is made.
  if (Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>()) {
    connect(this, &MainWindow::closeRequested, files.get(), &FileManager::closeOpenFiles);
  }
  if (Utils::Ref<PrefsManager> prefs = manager ? manager->prefsManager() : Utils::Ref<PrefsManager>()) {
    connect(this, &MainWindow::closeRequested, prefs.get(), &PrefsManager::saveAppPrefs);
  }
}

// The widget is made without a parent, so it has to be deleted here.
MainWindowImpl::~MainWindowImpl() { delete widget_; }

int MainWindowImpl::insertMenu(int menuIndex, const QString& text, QMenu* popup) {
  return widget_->insertMenu(menuIndex, text, popup);
}

int MainWindowImpl::insertMenuItem(int menuIndex, const QString& text, QObject* receiver, const char* member) {
  return widget_->insertMenuItem(menuIndex, text, receiver, member);
}

int MainWindowImpl::insertSeparator(int menuIndex) { return widget_->insertSeparator(menuIndex); }

void MainWindowImpl::statusMessage(const QString& text, int milliseconds) {
  if (text.isEmpty()) {
    widget_->statusBar()->clearMessage();
  } else {
    // A time of 0 keeps the message until it is cleared or replaced.
    widget_->statusBar()->showMessage(text, milliseconds);
  }
}

void MainWindowImpl::setStatisticsText(const QString& text) { widget_->statisticsLabel()->setText(text); }

}  // namespace JEditor
