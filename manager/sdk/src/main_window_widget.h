// The main window's widget: the six menus with the anchors that File, Tools and Help entries are inserted
// before, the Window menu filled each time it opens, the tool bar, the status bar with its statistics label
// and the document area. It restores its geometry from the configuration store when it is made and its layout
// when it first shows, and writes them when a close is allowed.
#pragma once

#include <QtCore/QMap>
#include <QtWidgets/QMainWindow>

#include "jemanager/export.h"
#include "jutils/object.h"

class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace JEditor {

class FileManager;
class HelpManager;
class LogManager;
class PluginManager;
class PrefsManager;
class PrefsManagerImpl;
class HistoryManager;
class Manager;
class UIManagerImpl;

class JEMANAGER_API MainWindowWidget : public QMainWindow {
  Q_OBJECT

 public:
  // The user-interface manager is told of the first show; the manager's sub-managers add their entries. Either
  // may be null.
  MainWindowWidget(UIManagerImpl* owner, Manager* manager, int width, int height, const QString& caption);
  ~MainWindowWidget() override;

  // Each gives the new entry's id, or -1 for an index without a menu.
  int insertMenu(int menuIndex, const QString& text, QMenu* popup);
  int insertMenuItem(int menuIndex, const QString& text, QObject* receiver, const char* member);
  int insertSeparator(int menuIndex);

  QMdiArea* workspace() const { return workspace_; }
  QLabel* statisticsLabel() const { return statistics_; }
  QToolBar* toolBar() const { return toolBar_; }
  QMenu* menu(int menuIndex) const { return menus_.value(menuIndex); }
  QMenu* windowMenu() const { return windowMenu_; }
  void setCaption(const QString& text);

 signals:
  void closeRequested(bool* allowed);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private slots:
  void onWindowsMenuAboutToShow();
  void onWindowClose();
  void onWindowCloseAll();
  void onWindowSelect(int index);
  void onWindowWindows();
  void onHelpAbout();

 private:
  void restoreStoredGeometry();
  void writeGeometry();
  // The sub-managers that add to the menus, held while they do; a bare window has none.
  struct SubManagers {
    SubManagers() = default;
    explicit SubManagers(Manager& manager);
    Utils::Ref<HistoryManager> history;
    Utils::Ref<FileManager> files;
    Utils::Ref<PrefsManager> prefs;
    Utils::Ref<HelpManager> help;
    Utils::Ref<LogManager> log;
  };

  void buildMenus(const SubManagers& managers);
  void buildCentralArea();
  // Puts the action at the menu's anchor (before it), else at its end; its id, or -1 without a menu.
  int insertAction(int menuIndex, QAction* action);

  UIManagerImpl* owner_;
  PluginManager* plugins_ = nullptr;
  QMap<int, QMenu*> menus_;
  QMap<int, QAction*> anchors_;
  QMenu* windowMenu_ = nullptr;
  QLabel* statistics_ = nullptr;
  QMdiArea* workspace_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  int nextId_ = 0;
  bool shown_ = false;
};

}  // namespace JEditor
