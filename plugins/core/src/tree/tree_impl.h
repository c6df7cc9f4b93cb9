// The tree tool: it follows the open project through the file manager's signals, adds its dock window and its
// View menu entry once the main window exists, loads the root items from the root-item builders into an empty
// view and walks the view's nodes for updates. Without its dock window every operation does nothing.
#pragma once

#include <QtCore/QPointer>

#include "jeplugcore/tree.h"

namespace JEditor {

class TreeView;
class TreeWidget;

class TreeImpl : public Tree {
  Q_OBJECT

 public:
  // The tool answers with the plug-in's static information.
  explicit TreeImpl(ToolInfo& info);
  // The same, for the plug-in's builder.
  static Utils::Ref<Tool> create(ToolInfo& info);
  ~TreeImpl() override;

  ToolInfo* info() override;
  void initialise(int stage) override;
  bool apply(TreeOp& op) override;

 public slots:
  void update() override;
  void update(unsigned int flags) override;
  void highlight(TreeNode* node) override;
  void clear() override;
  void load() override;
  void repaint() override;
  void onViewTree();

 private:
  void connectToProject();
  void addToMainWindow();
  TreeView* view();
  // Fills an empty view with one node per root-item builder, in the builders' name order.
  void loadRoots();

  ToolInfo& info_;
  QPointer<TreeWidget> widget_;
};

}  // namespace JEditor
