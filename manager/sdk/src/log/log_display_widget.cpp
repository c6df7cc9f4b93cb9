/*
 * Builds the dock around a LogDisplayView and routes Qt's messages to that view's logger from the
 * end of the constructor until the destructor.
 */
#include "log/log_display_widget.h"

#include <QtWidgets/QMainWindow>

#include "jemanager/help_manager.h"
#include "log/jeditor_logger.h"
#include "log/log_display_view.h"

namespace JEditor {

namespace {

constexpr int kDockedHeight = 70;

}  // namespace

LogDisplayWidget::LogDisplayWidget(QMainWindow* mainWindow, HelpManager* help)
    : QDockWidget(mainWindow), view_(nullptr), helpKey_(*this, help) {
  setObjectName(QStringLiteral("LogDisplayWidget"));
  if (help) help->setContext(this, "logdisplay.html");
  connect(this, &QDockWidget::topLevelChanged, this, &LogDisplayWidget::onPlaceChanged);
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  view_ = new LogDisplayView(this);
  if (mainWindow) mainWindow->addDockWidget(Qt::BottomDockWidgetArea, this);
  setWidget(view_);
  if (mainWindow) mainWindow->resizeDocks({this}, {kDockedHeight}, Qt::Vertical);
  setWindowTitle(QStringLiteral("Log"));
  hide();
  // Installed last, once the view and its logger exist.
  JEditorLogger::installMessageHandler(view_->logger());
}

// The view is a child widget, destroyed only after this body has run, so the handler is gone
// before the view is.
LogDisplayWidget::~LogDisplayWidget() { JEditorLogger::removeMessageHandler(); }

void LogDisplayWidget::onPlaceChanged(bool floating) { helpKey_.placeChanged(floating); }

}  // namespace JEditor
