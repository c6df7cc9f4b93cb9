// The dock window of the message log, at the bottom of the main window and hidden until the user shows it;
// while it lives the toolkit's messages go to its view.
#pragma once

#include <QtWidgets/QDockWidget>

#include "help/dock_help_key.h"
#include "jemanager/export.h"

class QMainWindow;

namespace JEditor {

class HelpManager;
class LogDisplayView;

class JEMANAGER_API LogDisplayWidget : public QDockWidget {
  Q_OBJECT

 public:
  // Docks itself in the main window's bottom area; the help manager may be null.
  LogDisplayWidget(QMainWindow* mainWindow, HelpManager* help);
  ~LogDisplayWidget() override;

  LogDisplayView* view() const { return view_; }
  const DockHelpKey& helpKey() const { return helpKey_; }

 private slots:
  void onPlaceChanged(bool floating);

 private:
  LogDisplayView* view_;
  DockHelpKey helpKey_;
};

}  // namespace JEditor
