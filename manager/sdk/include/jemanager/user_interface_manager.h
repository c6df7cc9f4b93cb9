// The sub-manager of the user interface: it owns the editor's main window, places dialogs and undocked dock
// windows on the monitor chosen for dialogs, and announces when the event loop has started (the main window's
// first show). Plug-ins reach it through Manager::uiManager.
#pragma once

#include <QtCore/QObject>

#include "jemanager/export.h"
#include "jutils/object.h"

class QApplication;
class QDockWidget;
class QWidget;

namespace JEditor {

class MainWindow;

class JEMANAGER_API UIManager : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  UIManager();
  ~UIManager() override;

  // Null before the user interface started.
  virtual MainWindow* mainWindow() = 0;
  virtual QApplication* application() = 0;
  // True hides the main window, false shows it; nothing without one.
  virtual void hideMainWindow(bool hide) = 0;
  // True also when there is no main window.
  virtual bool mainWindowHidden() = 0;
  // Moves a top-level widget that is not modal onto the dialog monitor, cascading from its top-left corner; a
  // widget already there stays.
  virtual void placeOnDialogScreen(QWidget* widget) = 0;
  // The parent that keeps dialogs above the main window, or null when they should not stay above it.
  virtual QWidget* dialogParent() = 0;
  // The owner docks the window itself; once the event loop runs, an undocked preference makes it float on the
  // dialog monitor. Windows registered before are handled as the loop starts.
  virtual void addDockWindow(QDockWidget* dockWindow) = 0;

 signals:
  void startedEventLoop();
};

}  // namespace JEditor
