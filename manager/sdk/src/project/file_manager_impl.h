// The file manager: the open project with the entries it could not settle and the data blocks and preference
// pages it keeps for plug-ins that are absent, the extension map, the File menu's project actions with the
// Export and Import submenus and the recent list, and the project's whole life cycle.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

#include "jemanager/file_manager.h"
#include "jemanager/project_content.h"
#include "project_impl.h"
#include "recent_list.h"

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace JEditor {

class Manager;
class ProjectProgressDlgImpl;
class ProjectView;
class ProjectWidget;

// The start-up name as the system takes it: //c/dir/file and /cygdrive/c/dir/file become c:/dir/file.
JEMANAGER_API QString rewriteStartName(const QString& name);

class JEMANAGER_API FileManagerImpl : public FileManager {
  Q_OBJECT

 public:
  // The manager gives the busy count, the history, the registry of handlers and the main window.
  FileManagerImpl(Manager& manager, const QString& startFile);
  // Removes the folder of the temporary names.
  ~FileManagerImpl() override;

  Project* project() override { return project_.get(); }
  FileHandler* handlerForFile(const QString& fileName) override;
  QString settingsFileName(bool forWrite, const QString& fileName) override;
  Utils::Ref<SettingsFile> openSettingsFile(bool forWrite, const QString& fileName) override;
  FileItem::REF createFileInProject(FileHandler* handler, QWidget* parent) override;
  FileItem::REF addFileToProject(FileHandler* handler, QWidget* parent) override;
  bool saveAll() override;
  QStringList discardOpenFiles() override;
  QString tempFileName() override;

  void addFileMenuItems(QMenu* fileMenu, QToolBar* toolBar, QMainWindow* mainWindow);
  // Makes the project dock in the main window and adds "&Project" to the View menu.
  void addProjectDock(QMenu* viewMenu, QToolBar* toolBar, QMainWindow* mainWindow);
  void openStartFile();

  // For the project view.
  ProjectView* projectView() const;
  // The registered file handlers, in registry order.
  std::vector<FileHandler*> handlers();
  const QStringList& unsettledFiles() const { return unsettledOrder_; }
  void removeUnsettledFile(const QString& fileName);
  void announceFilesAdded(const Utils::Vector<FileItem*>& items);
  void announceFileRemoved();
  // Runs the writing of one file of the project between the unplug and replug signals, as Save All writes
  // every file, so that nothing the plug-ins show is stored with it.
  void writeAlone(const std::function<void()>& write);

  RecentList* recentList() const { return recent_; }

 public slots:
  void closeOpenFiles(bool* ok) override;
  void reload() override;
  void setProjectChanged() override;

 private slots:
  void onOpenRequested(bool* ok);
  void onNewActivated();
  void onOpenActivated();
  void onJOpenActivated();
  void onSaveActivated();
  void onSaveAsActivated();
  void onCloseActivated();
  void onRecentOpened(const QString& fileName, bool* ok);
  void onExportStarted();
  void onExportCompleted();
  void onShowProject();

 private:
  enum class Outcome { Done, Cancelled, Failed };
  struct Entry;
  class Bracket;

  std::vector<FileHandler*> dependencyOrder();
  void refreshProjectView();
  void buildExtensionMap();

  void openProject(const QString& fileName, bool isNew, bool noProperties, const ProjectContent* read = nullptr);
  // Reads the project file, or takes what was read already, and loads its entries; false with the error.
  bool readProjectFile(QString& error);
  void loadProject(const ProjectContent& content);
  bool settle(Entry& entry, const QString& folder, QString& searchDir, bool& relocated);
  bool locateMissingFile(QString& fileName, QString& searchDir);
  bool writeProjectFile();
  Outcome saveProjectAs();

  // A close in two steps: the question (false when cancelled), then the close itself (false when the project
  // file to save could not be written, and nothing closed).
  bool askBeforeClose(bool ask, bool& save);
  bool finishClose(bool save, QString& closedName);
  void closeProject(bool* ok, QString& closedName, bool ask);
  // The close the recent list asked for, once the file to open is known to be good.
  bool closePending();

  void openFile(const QString& fileName, bool* ok);
  bool openProjectFile(const QString& fileName);
  // False when no project could be made for it.
  bool openDatabase(const QString& fileName, FileHandler* handler);
  void addRecent(const QString& fileName);
  void updateActionsAndCaption();
  Utils::Vector<FileItem::REF> modifiedFiles();

  Manager& manager_;
  QPointer<QAction> newAction_;
  QPointer<QAction> openAction_;
  QPointer<QAction> openDatabaseAction_;
  QPointer<QAction> saveAction_;
  QPointer<QAction> saveAsAction_;
  QPointer<QAction> closeAction_;
  QPointer<RecentList> recent_;
  QPointer<QMainWindow> mainWindow_;
  QPointer<ProjectWidget> projectWidget_;
  QPointer<QAction> exportEntry_;
  bool haveExporters_ = false;
  QPointer<QAction> importEntry_;
  bool haveImporters_ = false;
  QString startFile_;
  Utils::Ref<ProjectImpl> project_;
  QMap<QString, Utils::Ref<PropertyBag>> unsettled_;
  QStringList unsettledOrder_;
  QMap<QString, Utils::Ref<PropertyBag>> unknownData_;
  // The project pages' blocks while no preferences manager takes them.
  std::vector<ProjectFileEntry> prefs_;
  QMap<QString, FileHandler*> extensions_;
  QByteArray tempFolder_;
  unsigned int tempCount_ = 0;
  bool pendingClose_ = false;
  bool pendingSave_ = true;
};

}  // namespace JEditor
