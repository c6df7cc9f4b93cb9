/*
 * Builds the dock in one pass, allowing for a null main window or help manager, and afterwards
 * only passes each change between docked and floating on to the F1 key object.
 */
#include "project/project_widget.h"

#include <QtWidgets/QMainWindow>

#include "jemanager/help_manager.h"
#include "project/project_view.h"

namespace JEditor {

namespace {

constexpr int kDockedWidth = 300;

}  // namespace

ProjectWidget::ProjectWidget(FileManagerImpl& files, QMainWindow* mainWindow, HelpManager* help)
    : QDockWidget(mainWindow), view_(nullptr), helpKey_(*this, help) {
  // QMainWindow::saveState and restoreState recognise a dock by this name.
  setObjectName(QStringLiteral("ProjectWidget"));
  if (help) help->setContext(this, "filemanagertool.html");
  connect(this, &QDockWidget::topLevelChanged, this, &ProjectWidget::onPlaceChanged);
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  view_ = new ProjectView(files, this);
  setWidget(view_);
  if (mainWindow) {
    mainWindow->addDockWidget(Qt::LeftDockWidgetArea, this);
    // Comes after addDockWidget, since resizeDocks works on docks already in the layout.
    mainWindow->resizeDocks({this}, {kDockedWidth}, Qt::Horizontal);
  }
  setWindowTitle(QStringLiteral("Project"));
  show();
}

void ProjectWidget::onPlaceChanged(bool floating) { helpKey_.placeChanged(floating); }

}  // namespace JEditor
