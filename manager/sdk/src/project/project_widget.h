// The project dock, in the main window's left area: it holds the project view and, while it floats, its own F1
// key.
#pragma once

#include <QtWidgets/QDockWidget>

#include "help/dock_help_key.h"
#include "jemanager/export.h"

class QMainWindow;

namespace JEditor {

class FileManagerImpl;
class HelpManager;
class ProjectView;

class JEMANAGER_API ProjectWidget : public QDockWidget {
  Q_OBJECT

 public:
  // Docks itself in the main window's left area and shows; the help manager may be null.
  ProjectWidget(FileManagerImpl& files, QMainWindow* mainWindow, HelpManager* help);

  ProjectView* view() const { return view_; }
  const DockHelpKey& helpKey() const { return helpKey_; }

 protected slots:
  void onPlaceChanged(bool floating);

 private:
  ProjectView* view_;
  DockHelpKey helpKey_;
};

}  // namespace JEditor
