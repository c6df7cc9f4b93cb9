/*
 * Creates the log dock while the View menu is being built and shows it when its menu entry is
 * chosen.
 */
#include "log/log_manager_impl.h"

#include <QtWidgets/QMenu>

#include "jemanager/help_manager.h"
#include "jemanager/manager.h"
#include "jemanager/user_interface_manager.h"

namespace JEditor {

LogManagerImpl::LogManagerImpl(Manager& manager) : manager_(manager) {}

LogManagerImpl::~LogManagerImpl() = default;

void LogManagerImpl::addViewMenuItems(QMenu* viewMenu, QMainWindow* mainWindow) {
  dock_ = new LogDisplayWidget(mainWindow, manager_.helpManager().get());
  if (const Utils::Ref<UIManager> ui = manager_.uiManager()) ui->addDockWindow(dock_);
  viewMenu->addAction(QStringLiteral("Message &Log"), this, &LogManagerImpl::onShowLog);
}

void LogManagerImpl::onShowLog() {
  // The main window may destroy the dock first; the guarded pointer is then null and the entry
  // does nothing.
  if (dock_) dock_->show();
}

}  // namespace JEditor
