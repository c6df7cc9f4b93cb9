// The utility manager: once the main window exists it adds the "Utilities" tool bar and menu with one entry per
// utility builder, in the builders' name order, passes the entries' toggles and clicks to their builders, and
// switches every toggle entry off when the project begins to close.
#pragma once

#include <QtCore/QPointer>

#include <map>

#include "jeplugcore/utility_mgr.h"

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace JEditor {

class UtilityMgrImpl : public UtilityMgr {
  Q_OBJECT

 public:
  static Utils::Ref<Tool> create(ToolInfo& info);

  // The tool answers with the information given.
  explicit UtilityMgrImpl(ToolInfo& info);
  ~UtilityMgrImpl() override;

  ToolInfo* info() override;
  void initialise(int stage) override;

 public slots:
  void setToggled(ToggleUtilityBuilder* builder, bool on) override;
  void setEnabled(UtilityBuilder* builder, bool enabled) override;
  // Switches off every toggle entry that is on.
  void onCloseStarted();

 private:
  void connectToProject();
  void addToMainWindow();
  // The entry of a toggle or click builder, null for a builder of neither kind.
  QAction* makeAction(UtilityBuilder& builder, QMainWindow& window);
  QAction* actionOf(UtilityBuilder* builder) const;

  ToolInfo& info_;
  QPointer<QToolBar> toolBar_;
  QPointer<QMenu> menu_;
  std::map<UtilityBuilder*, QPointer<QAction>> actions_;
};

}  // namespace JEditor
