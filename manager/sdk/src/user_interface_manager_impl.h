// The user-interface manager: it makes and owns the main window, keeps the dock windows registered before the
// event loop started and the cascade of dialogs placed on the dialog monitor. KidsOnTop, DialogDisplay and
// Undocked come from the user-interface and monitor preference pages.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

#include <memory>

#include "jemanager/user_interface_manager.h"
#include "main_window_impl.h"

namespace JEditor {

class JEMANAGER_API UIManagerImpl : public UIManager {
  Q_OBJECT

 public:
  // The main window's first size.
  static constexpr int kMainWidth = 1000;
  static constexpr int kMainHeight = 700;

  // The manager whose sub-managers add to the main window; null makes a bare one.
  explicit UIManagerImpl(Manager* manager);
  ~UIManagerImpl() override;

  MainWindow* mainWindow() override { return mainWindow_.get(); }
  QApplication* application() override;
  void hideMainWindow(bool hide) override;
  bool mainWindowHidden() override;
  void placeOnDialogScreen(QWidget* widget) override;
  QWidget* dialogParent() override;
  void addDockWindow(QDockWidget* dockWindow) override;

  // Start-up: the main window is made, the tools add to it, then it shows, maximised when it was so at the
  // last close.
  void makeMainWindow();
  void showMainWindow();
  // Shutdown: the main window goes before the application does, even while a plug-in still holds this manager.
  void destroyMainWindow() { mainWindow_.reset(); }
  // The main window showed for the first time: the event loop has started.
  void onFirstShow();
  bool beforeEventLoop() const { return beforeEventLoop_; }

 private:
  std::unique_ptr<MainWindowImpl> mainWindow_;
  bool beforeEventLoop_ = true;
  Manager* manager_;
  QList<QPointer<QDockWidget>> pendingDocks_;
  QPoint cascade_{-1, -1};
};

}  // namespace JEditor
