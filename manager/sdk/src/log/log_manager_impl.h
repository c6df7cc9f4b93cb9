// The log manager: it makes the message-log dock for the main window with its View-menu entry, and shows it.
#pragma once

#include <QtCore/QPointer>

#include "jemanager/log_manager.h"
#include "log/log_display_widget.h"

class QMainWindow;
class QMenu;

namespace JEditor {

class Manager;

class JEMANAGER_API LogManagerImpl : public LogManager {
  Q_OBJECT

 public:
  // The manager gives the help and the user-interface managers.
  explicit LogManagerImpl(Manager& manager);
  ~LogManagerImpl() override;

  // Makes the dock in the main window and adds "Message &Log" to the View menu.
  void addViewMenuItems(QMenu* viewMenu, QMainWindow* mainWindow);
  LogDisplayWidget* dock() const { return dock_; }

 private slots:
  void onShowLog();

 private:
  Manager& manager_;
  QPointer<LogDisplayWidget> dock_;
};

}  // namespace JEditor
