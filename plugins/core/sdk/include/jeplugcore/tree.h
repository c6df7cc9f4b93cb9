// The tree tool, the editor's hierarchical view of the project's data, under the tool key "vesk/core/tree".
// Plug-ins find it through the plug-in manager, cast the tool to this face (null: the tool is absent) and
// call its refresh slots, or connect their own signals to update().
#pragma once

#include <QtCore/QObject>

#include "jemanager/tool.h"
#include "jeplugcore/export.h"

namespace JEditor {

class TreeNode;
class TreeOp;

class JEPLUGCORE_API Tree : public QObject, public Tool {
  Q_OBJECT

 public:
  static constexpr const char kToolKey[] = "vesk/core/tree";
  // The update flags: reload the children of open nodes and leaves, refresh the texts; both.
  static constexpr unsigned int kReloadChildren = 1;
  static constexpr unsigned int kRefreshTexts = 2;
  static constexpr unsigned int kUpdateAll = 0xFFFF;

  Tree() = default;
  ~Tree() override = default;

  // Walks each top-level node in turn; true as soon as one walk was stopped, false without a view.
  virtual bool apply(TreeOp& op) = 0;

 public slots:
  // Each loads the root items into an empty view first.
  virtual void update() = 0;
  virtual void update(unsigned int flags) = 0;
  // Opens the node's closed ancestors, scrolls to its row and selects it.
  virtual void highlight(TreeNode* node) = 0;
  // Deletes every node, which releases the items.
  virtual void clear() = 0;
  // Loads the root items into an empty view.
  virtual void load() = 0;
  virtual void repaint() = 0;
};

}  // namespace JEditor
