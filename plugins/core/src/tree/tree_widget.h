// The tree tool's dock window "Tree" at the left of the main window: the find bar above the tree view. While
// it floats, F1 in it shows the context help.
#pragma once

#include <QtWidgets/QDockWidget>

class QShortcut;

namespace JEditor {

class MainWindow;
class TreeView;

class TreeWidget : public QDockWidget {
  Q_OBJECT

 public:
  enum Place { InDock, OutsideDock };

  explicit TreeWidget(MainWindow* mainWindow);
  ~TreeWidget() override;

  TreeView* view() { return view_; }

 protected slots:
  void onPlaceChanged(TreeWidget::Place place);

 private:
  TreeView* view_;
  // Only while the window floats.
  QShortcut* helpKey_ = nullptr;
  Place place_ = InDock;
};

}  // namespace JEditor
