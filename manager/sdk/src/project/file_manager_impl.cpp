/*
 * Runs the life of the one open project: creating, opening, saving and closing it, with the File
 * menu, recent list and window caption that follow its state. File handlers own the open files,
 * data handlers the project's other blocks; the project file is assembled from both, plus whatever
 * could not be loaded. Opening expects the previous project to be closed already, and closing
 * falls into a question and the actual work, so that a new file can be checked in between. Signals
 * mark each phase for the rest of the program, and their order is part of the contract.
 */
#include "file_manager_impl.h"

#include <stdlib.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <algorithm>
#include <memory>

#include "jemanager/file_copier.h"
#include "jemanager/file_exporter.h"
#include "jemanager/help_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/mgr_utils.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/prefs_manager.h"
#include "jemanager/project_data_handler.h"
#include "jemanager/prompter.h"
#include "jemanager/service_keys.h"
#include "jemanager/user_interface_manager.h"
#include "kit_files.h"
#include "log_category.h"
#include "prefs/settings_file_impl.h"
#include "project_dialogs.h"
#include "project_view.h"
#include "project_widget.h"

namespace JEditor {

namespace {

constexpr unsigned int kRecentEntries = 10;
constexpr const char kProjectFilter[] = "JEditor Projects (*.jep)";
constexpr const char kSettingsFilter[] = "JEditor Settings (*.jes)";

void tell(const char* caption, const QString& text) { Prompter::information(nullptr, QString::fromUtf8(caption), text); }

// A question with "&Yes" and "&No" where "&No" is the default and the Escape answer; true for "&Yes".
bool askYesNo(const char* caption, const QString& text) {
  Prompter::Message message;
  message.kind = Prompter::Kind::Question;
  message.caption = QString::fromUtf8(caption);
  message.text = text;
  message.buttons = {QStringLiteral("&Yes"), QStringLiteral("&No")};
  message.defaultButton = 1;
  message.escapeButton = 1;
  // The answer is the index of the button, so 0 stands for the first one.
  return Prompter::current().message(message) == 0;
}

QString chooseOne(Prompter::Kind kind, const QString& start, const char* filter, const char* name,
                  const QString& caption) {
  Prompter::Chooser chooser;
  chooser.kind = kind;
  chooser.start = start;
  chooser.filter = QString::fromUtf8(filter);
  chooser.name = QString::fromUtf8(name);
  chooser.caption = caption;
  const QStringList names = Prompter::current().choose(chooser);
  // Cancelling the chooser gives an empty string, which callers take as the sign to stop.
  return names.isEmpty() ? QString() : names.first();
}

// Inserts the item by binary search with the comparison of a listed item and the new one: 0 puts it before
// the element compared, -1 searches after it, +1 before it.
template <typename T, typename Compare>
void insertOrdered(std::vector<T>& list, const T& item, Compare compare) {
  // lo and hi are exclusive bounds around the open range. Adding 5 to 2, 4, 8 starts with -1 and
  // 3; 4 at index 1 moves lo to 1, 8 at index 2 moves hi to 2, and 5 goes in at index 2. An empty
  // list skips the loop and inserts at 0.
  int lo = -1;
  int hi = static_cast<int>(list.size());
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    const int order = compare(list[mid], item);
    if (order == 0) {
      list.insert(list.begin() + mid, item);
      return;
    }
    (order < 0 ? lo : hi) = mid;
  }
  list.insert(list.begin() + hi, item);
}

// Looks at the direct dependencies only, compared by handler name; a dependency through a third
// handler does not count.
bool dependsOn(FileHandler* handler, FileHandler* other) {
  const QString name = other->name();
  for (unsigned int index = 0; index < handler->dependencyCount(); ++index) {
    if (handler->dependency(index) == name) return true;
  }
  return false;
}

// The handler that is depended on comes first: -1 sends the added one behind a listed handler it
// needs. Unrelated handlers compare as 0, which puts the added one directly before the listed one.
int compareHandlers(FileHandler* listed, FileHandler* added) {
  if (listed == added) return 0;
  if (dependsOn(added, listed)) return -1;
  if (dependsOn(listed, added)) return 1;
  return 0;
}

// Gives the text after the last dot without the dot: "a.b.j" gives "j". A name without a dot gives
// an empty string.
QString lastExtension(const QString& fileName) {
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : fileName.mid(dot + 1);
}

// Collects the registered builders of a type that really are of class T; others are dropped by the
// cast. The pointers stay owned elsewhere, and without a plugin manager the list is empty.
template <typename T>
std::vector<T*> buildersOf(PluginManager* plugins, const char* type) {
  std::vector<T*> found;
  if (!plugins) return found;
  const Utils::Vector<Builder*> builders = plugins->builders(QString::fromUtf8(type));
  for (uint32_t index = 0; index < builders.count(); ++index) {
    if (auto* builder = dynamic_cast<T*>(builders[index])) found.push_back(builder);
  }
  return found;
}

}  // namespace

// An entry of a project file while it loads.
struct FileManagerImpl::Entry {
  // Decides between entries that neither compareFiles() nor handler dependencies put in order.
  int32_t order;
  // Starts as the recorded name; settle() may replace it with an absolute name or with the file
  // the user picked instead.
  QString name;
  Utils::Ref<PropertyBag> data;
  // Null when no handler claims the file's extension; settle() rejects such an entry before
  // anything uses the pointer.
  FileHandler* handler;
};

// Raises the busy count and suspends the history while it lives, as loads and saves do.
class FileManagerImpl::Bracket {
 public:
  // Must be a local of the scope it covers, since the destructor undoes both steps on every way
  // out. The history manager may be absent; the reference taken here makes sure the same one is
  // resumed.
  Bracket(Manager& manager, bool clearHistory) : manager_(manager), history_(manager.historyManager()) {
    manager_.beginBusy();
    if (!history_) return;
    if (clearHistory) history_->clear();
    history_->setSuspended(true);
  }
  ~Bracket() {
    if (history_) history_->setSuspended(false);
    manager_.endBusy();
  }
  Bracket(const Bracket&) = delete;
  Bracket& operator=(const Bracket&) = delete;

 private:
  Manager& manager_;
  Utils::Ref<HistoryManager> history_;
};

QString rewriteStartName(const QString& name) {
  // Turns "//c/work/a.jep" into "c:/work/a.jep": index 2 is the drive letter, and the rest starts
  // at index 4. Requiring a slash at index 3 keeps network names such as "//server/share"
  // unchanged.
  if (name.size() > 4 && name.startsWith(QLatin1String("//")) && name[3] == QLatin1Char('/') && name[2].isLetter()) {
    return name.mid(2, 1) + QStringLiteral(":/") + name.mid(4);
  }
  if (name.size() > 12 && name.startsWith(QLatin1String("/cygdrive/"))) {
    // The prefix is 10 characters long, so the drive letter is at index 10 and the rest starts at
    // 12: "/cygdrive/d/x.jep" becomes "d:/x.jep".
    return name.mid(10, 1) + QStringLiteral(":/") + name.mid(12);
  }
  return name;
}

FileManager::FileManager() = default;
FileManager::~FileManager() = default;

FileManagerImpl::FileManagerImpl(Manager& manager, const QString& startFile)
    : manager_(manager), startFile_(startFile) {
  // The map is filled once, here, so the plugins with file handlers have to be registered before
  // this object is created.
  buildExtensionMap();
}

FileManagerImpl::~FileManagerImpl() {
  // Removes the folder with all that was put into it, so names from tempFileName() are of no use
  // after this object is gone.
  if (!tempFolder_.isEmpty()) QDir(QString::fromUtf8(tempFolder_)).removeRecursively();
}

std::vector<FileHandler*> FileManagerImpl::handlers() {
  return buildersOf<FileHandler>(manager_.pluginManager().get(), TypeKey::kFileHandler);
}

// Puts handlers that others depend on first. Writing the project file uses this order forwards,
// closing uses it backwards.
std::vector<FileHandler*> FileManagerImpl::dependencyOrder() {
  std::vector<FileHandler*> ordered;
  for (FileHandler* handler : handlers()) insertOrdered(ordered, handler, compareHandlers);
  return ordered;
}

// Among handlers that share an extension, the one whose name sorts last wins.
void FileManagerImpl::buildExtensionMap() {
  for (FileHandler* handler : handlers()) {
    for (unsigned int index = 0; index < handler->extensionCount(); ++index) {
      // Inserting replaces an earlier entry for the same extension. The lookup lowers the case of
      // the file's extension but the map takes the handler's text as it is, so handlers have to
      // name their extensions in lower case.
      extensions_.insert(handler->extension(index), handler);
    }
  }
}

FileHandler* FileManagerImpl::handlerForFile(const QString& fileName) {
  return extensions_.value(lastExtension(fileName).toLower(), nullptr);
}

// Settles the name before anything is opened; an empty result means the user cancelled or refused
// to overwrite. A name passed in skips the chooser, but for writing the overwrite question still
// comes.
QString FileManagerImpl::settingsFileName(bool forWrite, const QString& fileName) {
  QString name = fileName;
  if (forWrite) {
    if (name.isEmpty()) {
      name = chooseOne(Prompter::Kind::SaveFile, QString(), kSettingsFilter, "Save Settings As",
                       QStringLiteral("Save Settings As"));
    }
    if (name.isEmpty()) return name;
    // The name is completed before the existence test, so the question is about the file that will
    // really be written.
    MgrUtils::makeNameValid(name, QStringLiteral("jes"));
    if (QFileInfo::exists(QString::fromUtf8(systemName(name))) &&
        !askYesNo("Overwrite file ?",
                  QStringLiteral("Settings file %1 already exists. Do you want to overwrite it ?").arg(name))) {
      return QString();
    }
    return name;
  }
  if (name.isEmpty()) {
    name = chooseOne(Prompter::Kind::OpenFile, QString(), kSettingsFilter, "Open Settings File",
                     QStringLiteral("Select Settings File"));
    if (!name.isEmpty()) MgrUtils::makeNameValid(name, QStringLiteral("jes"));
  }
  return name;
}

Utils::Ref<SettingsFile> FileManagerImpl::openSettingsFile(bool forWrite, const QString& fileName) {
  const QString name = settingsFileName(forWrite, fileName);
  if (name.isEmpty()) return {};
  // A reference comes back even when the file could not be read or created; callers have to ask
  // isOpen().
  return Utils::Ref<SettingsFile>(new SettingsFileImpl(forWrite, name));
}

// Without a project the view has no branch of the handler to run them on.
FileItem::REF FileManagerImpl::createFileInProject(FileHandler* handler, QWidget* parent) {
  ProjectView* view = projectView();
  return view && project_ ? view->createFile(handler, parent) : FileItem::REF();
}

FileItem::REF FileManagerImpl::addFileToProject(FileHandler* handler, QWidget* parent) {
  ProjectView* view = projectView();
  return view && project_ ? view->addFiles(handler, false, parent) : FileItem::REF();
}

void FileManagerImpl::addProjectDock(QMenu* viewMenu, QToolBar*, QMainWindow* mainWindow) {
  projectWidget_ = new ProjectWidget(*this, mainWindow, manager_.helpManager().get());
  if (const Utils::Ref<UIManager> ui = manager_.uiManager()) ui->addDockWindow(projectWidget_);
  viewMenu->addAction(QStringLiteral("&Project"), this, &FileManagerImpl::onShowProject);
  // A project may already be open when the dock is added, so the view is brought up to date at
  // once.
  refreshProjectView();
}

ProjectView* FileManagerImpl::projectView() const { return projectWidget_ ? projectWidget_->view() : nullptr; }

void FileManagerImpl::refreshProjectView() {
  if (ProjectView* view = projectView()) view->refresh();
}

void FileManagerImpl::onShowProject() {
  if (projectWidget_) projectWidget_->show();
}

// The names lie in a folder of this process's own (made once, mode 0700), so that no other process can take
// or foresee them.
QString FileManagerImpl::tempFileName() {
  if (tempFolder_.isEmpty()) {
    // mkdtemp fills in the X characters in place, so folder holds the final path after the call.
    QByteArray folder = systemName(FileCopier::tmpDir()) + "/jeditor-XXXXXX";
    if (!mkdtemp(folder.data())) {
      JEMANAGER_ERROR("Can't create temporary file.");
      return QString();
    }
    tempFolder_ = folder;
  }
  // Only a name is made up, no file is created. The counter rises before use, so the first name
  // ends in "tmp1" and none is given out twice.
  return QString::fromUtf8(tempFolder_) + QStringLiteral("/tmp%1").arg(++tempCount_);
}

void FileManagerImpl::addFileMenuItems(QMenu* fileMenu, QToolBar* toolBar, QMainWindow* mainWindow) {
  // Kept as the fallback target for the caption when the user interface manager offers no main
  // window.
  mainWindow_ = mainWindow;
  QStyle* style = mainWindow ? mainWindow->style() : fileMenu->style();
  // Builds one menu entry: the action belongs to the menu, and it gets an icon and a tool bar
  // button only when onToolBar is set. A missing tool bar is allowed.
  const auto makeAction = [&](const char* name, const char* text, const char* menuText, const char* tip,
                              void (FileManagerImpl::*slot)(), QStyle::StandardPixmap icon, bool onToolBar) {
    auto* action = new QAction(QString::fromUtf8(menuText), fileMenu);
    action->setObjectName(QString::fromUtf8(name));
    action->setIconText(QString::fromUtf8(text));
    action->setToolTip(QString::fromUtf8(tip));
    if (onToolBar) {
      action->setIcon(style->standardIcon(icon));
      if (toolBar) toolBar->addAction(action);
    }
    fileMenu->addAction(action);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  newAction_ = makeAction("acFileNew", "New Project...", "&New Project...", "Create a new project",
                          &FileManagerImpl::onNewActivated, QStyle::SP_FileIcon, true);
  openAction_ = makeAction("acFileOpen", "Open Project...", "&Open Project...", "Open a project",
                           &FileManagerImpl::onOpenActivated, QStyle::SP_DialogOpenButton, true);
  openDatabaseAction_ = makeAction("acJFileOpen", "Open J Database...", "Open J &Database...",
                                   "Open a J Database with a temporary project", &FileManagerImpl::onJOpenActivated,
                                   QStyle::SP_DriveHDIcon, true);
  closeAction_ = makeAction("acFileClose", "Close Project", "&Close Project", "Close project",
                            &FileManagerImpl::onCloseActivated, QStyle::SP_DialogCloseButton, false);
  fileMenu->addSeparator();
  saveAction_ = makeAction("acFileSave", "Save All", "&Save All", "Save all changes", &FileManagerImpl::onSaveActivated,
                           QStyle::SP_DialogSaveButton, true);
  saveAsAction_ = makeAction("acFileSaveAs", "Save Project As", "Save Project &As...",
                             "Save project file with a new name", &FileManagerImpl::onSaveAsActivated,
                             QStyle::SP_DialogSaveButton, false);
  fileMenu->addSeparator();

  PluginManager* plugins = manager_.pluginManager().get();
  const std::vector<FileExporter*> exporters = buildersOf<FileExporter>(plugins, TypeKey::kFileExporter);
  haveExporters_ = !exporters.empty();
  if (haveExporters_) {
    QMenu* submenu = fileMenu->addMenu(QStringLiteral("Export"));
    for (FileExporter* exporter : exporters) {
      submenu->addAction(exporter->title(), exporter, &FileExporter::doExport);
      // Exports go through slots of this class because they need the unplug and replug signals
      // around them; the import signals below are passed on directly.
      connect(exporter, &FileExporter::exportStarted, this, &FileManagerImpl::onExportStarted);
      connect(exporter, &FileExporter::exportCompleted, this, &FileManagerImpl::onExportCompleted);
    }
    exportEntry_ = submenu->menuAction();
  } else {
    // A plain entry holds the place of the submenu. haveExporters_ stays false, which keeps
    // updateActionsAndCaption() from ever enabling it.
    exportEntry_ = fileMenu->addAction(QStringLiteral("Export"));
  }
  exportEntry_->setEnabled(false);

  const std::vector<FileImporter*> importers = buildersOf<FileImporter>(plugins, TypeKey::kFileImporter);
  haveImporters_ = !importers.empty();
  if (haveImporters_) {
    QMenu* submenu = fileMenu->addMenu(QStringLiteral("Import"));
    for (FileImporter* importer : importers) {
      submenu->addAction(importer->title(), importer, &FileImporter::doImport);
      connect(importer, &FileImporter::importStarted, this, &FileManager::importStarted);
      connect(importer, &FileImporter::importCompleted, this, &FileManager::importCompleted);
    }
    importEntry_ = submenu->menuAction();
  } else {
    importEntry_ = fileMenu->addAction(QStringLiteral("Import"));
  }
  importEntry_->setEnabled(false);

  fileMenu->addSeparator();
  // The list belongs to the menu and saves itself as the menu goes.
  recent_ = new RecentList(QStringLiteral("Projects"), fileMenu, kRecentEntries);
  recent_->setParent(fileMenu);
  // An open from the recent list takes two steps: onOpenRequested() asks about the current project
  // and only notes the answer, and onRecentOpened() acts on it once the file name is known.
  connect(recent_, &RecentList::itemOpenRequested, this, &FileManagerImpl::onOpenRequested);
  connect(recent_, &RecentList::itemOpened, this, &FileManagerImpl::onRecentOpened);
  updateActionsAndCaption();
}

// Derives the state of the menu entries and the caption from project_ alone, so it has to run
// after each step that opens, closes, renames or saves the project. It may run before the menu
// exists, hence the null tests.
void FileManagerImpl::updateActionsAndCaption() {
  const bool open = project_.get() != nullptr;
  refreshProjectView();
  for (QAction* action : {newAction_.data(), openAction_.data(), openDatabaseAction_.data()}) {
    if (action) action->setEnabled(true);
  }
  for (QAction* action : {saveAction_.data(), saveAsAction_.data(), closeAction_.data()}) {
    if (action) action->setEnabled(open);
  }
  if (haveExporters_ && exportEntry_) exportEntry_->setEnabled(open);
  if (haveImporters_ && importEntry_) importEntry_->setEnabled(open);

  QString caption = QStringLiteral("JEditor - no project");
  if (open) {
    caption = QStringLiteral("JEditor - %1").arg(project_->fileName());
    if (project_->readOnly()) caption += QStringLiteral(" (read-only)");
  }
  const Utils::Ref<UIManager> ui = manager_.uiManager();
  if (MainWindow* window = ui ? ui->mainWindow() : nullptr) {
    window->setCaption(caption);
  } else if (mainWindow_) {
    mainWindow_->setWindowTitle(caption);
    mainWindow_->setWindowIconText(caption);
  }
}

void FileManagerImpl::addRecent(const QString& fileName) {
  // The placeholder name of a new project stands for no file that could be opened again, so it
  // never enters the list.
  if (recent_ && fileName != QLatin1String(kNewProjectName)) recent_->onItemOpened(fileName);
}

// Replaces project_ without closing anything, so callers must have closed the old project first.
// Content passed in read is loaded as it is; otherwise the file is read here. With noProperties
// set, a new project starts without the properties dialog and without asking for a file name.
void FileManagerImpl::openProject(const QString& fileName, bool isNew, bool noProperties, const ProjectContent* read) {
  // Checked before any signal or state change, so an unconfigured base file leaves everything
  // untouched. baseJFile() has then already shown its own message.
  if (FileCopier::baseJFile().isEmpty()) {
    tell("Configuration required",
         QStringLiteral("You must configure the Base J Filename before a Project/J file can be opened."));
    return;
  }
  {
    // The inner block ends the busy state and resumes the history before openCompleted goes out,
    // so its listeners run under normal conditions.
    Bracket bracket(manager_, true);
    emit openStarted(fileName);
    // Leftovers of the previous project must go, or writeProjectFile() would add its unloaded
    // files and unknown blocks to this one.
    unsettled_.clear();
    unsettledOrder_.clear();
    unknownData_.clear();
    prefs_.clear();
    project_ = new ProjectImpl(fileName, isNew);
    if (isNew) {
      if (!noProperties) project_->showProperties();
      addRecent(fileName);
    } else {
      QString error;
      // The comma makes loading content that was already read count as success; only the reading
      // can fail, not loadProject().
      const bool loaded = read ? (loadProject(*read), true) : readProjectFile(error);
      if (loaded) {
        addRecent(fileName);
      } else {
        tell("Can't open project", QStringLiteral("The project file '%1' could not be opened: %2").arg(fileName, error));
        // With project_ null again the caption returns to "no project" and openCompleted is not
        // sent, although openStarted was.
        project_ = nullptr;
      }
    }
    updateActionsAndCaption();
  }
  if (project_) emit openCompleted(fileName);
  // Comes after openCompleted, so the project is fully open when the user is asked where to store
  // it. Cancelling leaves it open under the placeholder name.
  if (isNew && !noProperties && project_) saveProjectAs();
}

bool FileManagerImpl::readProjectFile(QString& error) {
  ProjectContent content;
  // The whole file is parsed before any of it is loaded, so a broken file brings no files into the
  // handlers.
  if (!readProjectContent(project_->fileName(), content, error)) return false;
  loadProject(content);
  return true;
}

// Works in three stages: every file entry is settled on a readable path and sorted, the sorted
// files are loaded by their handlers, and then data blocks and preferences pages are handed out.
// What cannot be placed is kept aside for writeProjectFile().
void FileManagerImpl::loadProject(const ProjectContent& content) {
  std::unique_ptr<ProjectProgressDlgImpl> progress;
  const size_t total = content.files.size() + content.data.size();
  // The dialog exists only when there is something to load. The loops below use it without a test
  // because, with a total of 0, neither of them runs.
  if (total) {
    progress = std::make_unique<ProjectProgressDlgImpl>();
    progress->setText(QStringLiteral("Opening project: "));
    progress->setTotal(static_cast<unsigned int>(total));
    progress->show();
  }
  const QString folder = QFileInfo(QString::fromUtf8(systemName(project_->fileName()))).absolutePath();
  QString searchDir;
  bool relocated = false;
  std::vector<Entry> settled;
  // Sorts files so that a handler's files come after those of the handlers it depends on. Within
  // one handler compareFiles() decides, where a negative result keeps the listed file first.
  // Whatever is left open falls back to the order number.
  const auto loadOrder = [](const Entry& listed, const Entry& added) {
    if (listed.handler == added.handler) {
      const int order = listed.handler->compareFiles(listed.name.toUtf8().constData(), listed.data.get(),
                                                     added.name.toUtf8().constData(), added.data.get());
      if (order != 0) return order < 0 ? -1 : 1;
    } else if (dependsOn(added.handler, listed.handler)) {
      return -1;
    } else if (dependsOn(listed.handler, added.handler)) {
      return 1;
    }
    return listed.order == added.order ? 0 : (listed.order < added.order ? -1 : 1);
  };
  for (const ProjectFileEntry& file : content.files) {
    Entry entry{file.order, file.name, file.data, handlerForFile(file.name)};
    if (settle(entry, folder, searchDir, relocated)) {
      insertOrdered(settled, entry, loadOrder);
    } else {
      // Kept under the recorded name and not under entry.name, which settle() may have made
      // absolute, so a later save writes the entry as it was found.
      unsettled_.insert(file.name, file.data);
      unsettledOrder_.append(file.name);
    }
  }
  unsigned int step = 0;
  for (const Entry& entry : settled) {
    progress->setCurrent(step++);
    progress->setCurrentFileName(entry.name);
    connect(entry.handler, &FileHandler::updateProgress, progress.get(), &ProjectProgressDlgImpl::setCurrentFileProgress);
    // A file its handler cannot open stays in the project, unsettled, so that saving keeps it listed.
    if (!entry.handler->loadItem(entry.name, entry.data)) {
      unsettled_.insert(entry.name, entry.data);
      unsettledOrder_.append(entry.name);
    }
    // Undone after each file: a handler with several files would otherwise be connected once for
    // each and report the same progress repeatedly.
    disconnect(entry.handler, &FileHandler::updateProgress, progress.get(),
               &ProjectProgressDlgImpl::setCurrentFileProgress);
    progress->setCurrentFileProgress(100);
  }
  PluginManager* plugins = manager_.pluginManager().get();
  for (const ProjectFileEntry& block : content.data) {
    progress->setCurrent(step++);
    progress->setCurrentFileName(block.name);
    Builder* builder = plugins ? plugins->findBuilder(QString::fromUtf8(TypeKey::kProjectDataHandler), block.name)
                               : nullptr;
    // Casting a null pointer gives null, so a missing plugin manager, an unknown name and a
    // builder of another class all end in the branch that keeps the block for the next save.
    if (auto* handler = dynamic_cast<ProjectDataHandler*>(builder)) {
      handler->read(block.data);
    } else {
      JEMANAGER_WARNING("Project data handler not found for data of type '%s'", block.name.toUtf8().constData());
      unknownData_.insert(block.name, block.data);
    }
    progress->setCurrentFileProgress(100);
  }
  if (Utils::Ref<PrefsManager> prefs = manager_.prefsManager()) {
    for (const ProjectFileEntry& page : content.prefs) prefs->setPageData(page.name, page.data);
  } else {
    // Without a preferences manager the pages are held just as they were read, and
    // writeProjectFile() puts them back.
    prefs_ = content.prefs;
  }
  project_->setName(content.name);
  project_->setDescription(content.description);
  // Set last, over anything the loading above did to the flag. A freshly opened project counts as
  // changed only when its file no longer matches what was loaded: duplicates were dropped or a
  // file was found elsewhere.
  project_->setChanged(content.duplicatesDropped || relocated);
}

// A relative name is taken in the project file's folder; the entry keeps the name it was found under.
bool FileManagerImpl::settle(Entry& entry, const QString& folder, QString& searchDir, bool& relocated) {
  if (!entry.handler) {
    tell("Can't open file", QStringLiteral("I don't know how to open file '%1'").arg(entry.name));
    return false;
  }
  const QString path = QString::fromUtf8(systemName(entry.name));
  // For a project in /home/p, the entry "data/a.j" becomes "/home/p/data/a.j", whatever the
  // current folder of the process is.
  if (QFileInfo(path).isRelative()) entry.name = QDir(folder).filePath(path);
  if (kitReadable(entry.name)) return true;
  // A read-only project could not record a new location, so the user is not asked and the file
  // stays unsettled.
  if (project_->readOnly() || !locateMissingFile(entry.name, searchDir)) return false;
  // Only ever set to true, because the caller passes the same flag for all entries and needs to
  // know whether one of them moved.
  relocated = true;
  return true;
}

bool FileManagerImpl::locateMissingFile(QString& fileName, QString& searchDir) {
  const QString recorded = fileName;
  const QString extension = lastExtension(QFileInfo(QString::fromUtf8(systemName(recorded))).fileName());
  // Files often move together, so the folder of the last accepted choice is tried first. After b.j
  // was found in /new, a missing c.j is taken from /new/c.j without a question if it is readable
  // there.
  if (!searchDir.isEmpty()) {
    const QString candidate = searchDir + QStringLiteral("/") + QFileInfo(QString::fromUtf8(systemName(recorded))).fileName();
    if (kitReadable(candidate)) {
      fileName = candidate;
      return true;
    }
  }
  // Asks again after an unreadable file or a wrong extension; the loop ends only with an accepted
  // file or a cancelled chooser. fileName and searchDir change only when a file is accepted.
  for (;;) {
    const QString chosen = chooseOne(Prompter::Kind::OpenFile, QString(), ("*." + extension.toUtf8()).constData(),
                                     "", QStringLiteral("Missing '%1'").arg(recorded));
    if (chosen.isEmpty()) return false;
    if (!kitReadable(chosen)) {
      tell("Can't read file", QStringLiteral("File '%1' can't be read.").arg(chosen));
      continue;
    }
    const QFileInfo info(QString::fromUtf8(systemName(chosen)));
    const QString chosenExtension = info.completeSuffix();
    // The extension selects the handler, which was chosen before this search, so a replacement of
    // another type would go to the wrong one.
    if (chosenExtension.compare(extension, Qt::CaseInsensitive) != 0) {
      tell("Incorrect file type",
           QStringLiteral("Original extension '%1' and new extension '%2' don't match.").arg(extension, chosenExtension));
      continue;
    }
    fileName = chosen;
    searchDir = info.path();
    return true;
  }
}

bool FileManagerImpl::writeProjectFile() {
  ProjectContent content;
  content.name = project_->name();
  content.description = project_->description();
  // Handlers that others depend on write their files first, so the project file lists them in an
  // order that suits loading.
  for (FileHandler* handler : dependencyOrder()) {
    for (unsigned int index = 0; index < handler->itemCount(); ++index) {
      const FileItem::REF item = handler->item(index);
      if (item) content.files.push_back({-1, item->fileName(), item->projectData()});
    }
  }
  // Files that could not be opened are written back with their data; leaving them out would drop
  // them from the project on the first save.
  for (auto unsettled = unsettled_.cbegin(); unsettled != unsettled_.cend(); ++unsettled) {
    content.files.push_back({-1, unsettled.key(), unsettled.value()});
  }
  for (ProjectDataHandler* handler :
       buildersOf<ProjectDataHandler>(manager_.pluginManager().get(), TypeKey::kProjectDataHandler)) {
    content.data.push_back({-1, handler->name(), handler->write()});
  }
  // Blocks without a handler go back unchanged, so saving without some plugin does not lose that
  // plugin's data.
  for (auto block = unknownData_.cbegin(); block != unknownData_.cend(); ++block) {
    content.data.push_back({-1, block.key(), block.value()});
  }
  if (Utils::Ref<PrefsManager> prefs = manager_.prefsManager()) {
    for (unsigned int i = 0; i < prefs->pageCount(); ++i) content.prefs.push_back({-1, prefs->pageName(i), prefs->pageData(i)});
  } else {
    content.prefs = prefs_;
  }
  if (writeProjectContent(project_->fileName(), content) < 0) {
    tell("Can't save project", QStringLiteral("The project file '%1' could not be written.").arg(project_->fileName()));
    // The changed flag stays set on failure, so the project still counts as unsaved and closing
    // asks again.
    return false;
  }
  project_->setChanged(false);
  return true;
}

// Saves the project file first and then each changed file, and goes on after a failure so that one
// bad file does not hold up the rest. The result is true only when nothing that had to be written
// was left unsaved.
bool FileManagerImpl::saveAll() {
  if (!project_) return false;
  // A new project needs a name first. If the user cancels, the open files are still saved below,
  // but the result is false as long as the project itself is unsaved.
  if (project_->isNewProject()) saveProjectAs();
  Bracket bracket(manager_, false);
  emit saveStarted();
  // One step for the project file plus one per item: with three items the total is 4, step 0 is
  // the project and steps 1 to 3 the items.
  unsigned int total = 1;
  const std::vector<FileHandler*> all = handlers();
  for (FileHandler* handler : all) total += handler->itemCount();
  ProjectProgressDlgImpl progress;
  progress.setText(QStringLiteral("Saving project: "));
  progress.setTotal(total);
  progress.show();
  progress.setCurrent(0);
  progress.setCurrentFileName(project_->fileName());
  bool saved = true;
  // When saveProjectAs() has just written the file, the changed flag is off and the file is not
  // written a second time.
  if (project_->changed() && !project_->readOnly()) {
    saved = !project_->isNewProject() && writeProjectFile();
  }
  progress.setCurrentFileProgress(100);
  emit savePostSaveProject();
  // Pairs with saveReplugData after the loop; the items are written between the two signals.
  emit saveUnplugData();
  unsigned int step = 0;
  for (FileHandler* handler : all) {
    for (unsigned int index = 0; index < handler->itemCount(); ++index) {
      const FileItem::REF item = handler->item(index);
      progress.setCurrent(++step);
      progress.setCurrentFileName(item->fileName());
      if (!item->readOnly() && item->shouldSave()) {
        connect(item.get(), &FileItem::updateProgress, &progress, &ProjectProgressDlgImpl::setCurrentFileProgress);
        item->save();
        disconnect(item.get(), &FileItem::updateProgress, &progress, &ProjectProgressDlgImpl::setCurrentFileProgress);
        // Success is judged by the item itself: one that still wants saving after save() was not
        // written.
        if (item->shouldSave()) saved = false;
      }
      progress.setCurrentFileProgress(100);
    }
  }
  emit saveReplugData();
  updateActionsAndCaption();
  emit saveCompleted();
  return saved;
}

FileManagerImpl::Outcome FileManagerImpl::saveProjectAs() {
  if (!project_) return Outcome::Cancelled;
  QString proposed = project_->name().trimmed();
  // Takes out tabs, line breaks and both kinds of slash, so that a project title can serve as a
  // file name: "a/b" is proposed as "ab".
  proposed.remove(QRegularExpression(QStringLiteral("[\\t\\r\\n/\\\\]+")));
  QString name;
  for (;;) {
    name = chooseOne(Prompter::Kind::SaveFile, proposed, kProjectFilter, "Save project as",
                     QStringLiteral("Save Project As"));
    if (name.isEmpty()) return Outcome::Cancelled;
    MgrUtils::makeNameValid(name, QStringLiteral("jep"));
    // Refusing to overwrite leads back to the chooser and does not cancel the save.
    if (!QFileInfo::exists(QString::fromUtf8(systemName(name))) ||
        askYesNo("Overwrite project ?",
                 QStringLiteral("The project %1 already exists. Do you want to overwrite it ?").arg(name))) {
      break;
    }
  }
  const QString previousName = project_->fileName();
  const bool previousReadOnly = project_->readOnly();
  // writeProjectFile() takes its target from the project, so the new name must be set before
  // writing. The old name and read-only state are kept above and come back when the write fails.
  project_->setFileName(name);
  // The read-only mark belonged to the old file; left on, it would keep saveAll() from writing the
  // project under its new name.
  project_->setReadOnly(false);
  if (!writeProjectFile()) {
    project_->setFileName(previousName);
    project_->setReadOnly(previousReadOnly);
    return Outcome::Failed;
  }
  addRecent(name);
  updateActionsAndCaption();
  return Outcome::Done;
}

Utils::Vector<FileItem::REF> FileManagerImpl::modifiedFiles() {
  Utils::Vector<FileItem::REF> modified;
  for (FileHandler* handler : handlers()) {
    for (unsigned int index = 0; index < handler->itemCount(); ++index) {
      const FileItem::REF item = handler->item(index);
      // Read-only items are left out even when they want saving, since nothing here would write
      // them.
      if (item && !item->readOnly() && item->shouldSave()) modified.add(item);
    }
  }
  return modified;
}

// Only asks and closes nothing. False means that the user wants to stay; otherwise save tells
// finishClose() whether to write, and it remains true when no question was needed.
bool FileManagerImpl::askBeforeClose(bool ask, bool& save) {
  save = true;
  if (!project_) return true;
  // Sent before the modified files are counted, so changes that listeners make in response are
  // part of the decision.
  emit closePreCheckSave();
  if (!ask || (modifiedFiles().count() == 0 && !project_->changed())) return true;
  Prompter::Message message;
  message.kind = Prompter::Kind::Question;
  message.caption = QStringLiteral("Save project settings and file(s) ?");
  message.text = QStringLiteral("Do you want to save the project settings and modified files before closing ?");
  message.buttons = {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Cancel")};
  message.defaultButton = 0;
  message.escapeButton = 2;
  const int answer = Prompter::current().message(message);
  // Only the first two buttons let the close go on; any other answer keeps the project open.
  if (answer != 0 && answer != 1) return false;
  save = answer == 0;
  return true;
}

// The project file is written before anything closes, so that a file that cannot be written stops the close
// with everything as it was; a read-only project's file is never written.
bool FileManagerImpl::finishClose(bool save, QString& closedName) {
  if (!project_) {
    closedName.clear();
    return true;
  }
  closedName = project_->fileName();
  // Taken once, before listeners and data handlers start to clear things, so the signal and the
  // save loop below work on the same files.
  const Utils::Vector<FileItem::REF> modified = modifiedFiles();
  if (save && project_->changed() && !project_->readOnly()) {
    if (project_->isNewProject()) {
      // Only a failed write stops the close. Cancelling the file dialog goes on, and the new
      // project closes without a project file.
      if (saveProjectAs() == Outcome::Failed) return false;
      // Saving gave the project a real name, and callers such as reload() need that one.
      closedName = project_->fileName();
    } else if (!writeProjectFile()) {
      return false;
    }
  }
  // Begins only after the project file is settled; the early returns above therefore leave the
  // history as it was and need no cleanup.
  if (const Utils::Ref<HistoryManager> history = manager_.historyManager()) {
    history->clear();
    history->setSuspended(true);
  }
  manager_.beginBusy();
  emit closeStarted();
  for (ProjectDataHandler* handler :
       buildersOf<ProjectDataHandler>(manager_.pluginManager().get(), TypeKey::kProjectDataHandler)) {
    handler->clear();
  }
  emit closeClearData();
  // The busy state is lifted for the closePreSave listeners and raised again afterwards. Each
  // beginBusy() needs its endBusy(), so a new return in this part would leave the count wrong.
  manager_.endBusy();
  emit closePreSave(modified);
  manager_.beginBusy();
  if (save) {
    for (uint32_t index = 0; index < modified.count(); ++index) modified[index]->save();
  }
  emit closePostSave();
  if (recent_) recent_->onItemClosed();
  const std::vector<FileHandler*> ordered = dependencyOrder();
  // Runs backwards through the dependency order, so a handler closes its files before the handlers
  // it relies on close theirs.
  for (auto handler = ordered.rbegin(); handler != ordered.rend(); ++handler) (*handler)->closeAll();
  // Cleared before closeCompleted, so listeners that ask for the project find none.
  project_ = nullptr;
  emit closeCompleted();
  manager_.endBusy();
  if (const Utils::Ref<HistoryManager> history = manager_.historyManager()) history->setSuspended(false);
  updateActionsAndCaption();
  return true;
}

void FileManagerImpl::closeProject(bool* ok, QString& closedName, bool ask) {
  bool save = true;
  if (!project_) {
    closedName.clear();
    return;
  }
  // ok is only ever set to false, so the caller must start it at true. With no project open it
  // stays untouched and closedName comes back empty.
  if (!askBeforeClose(ask, save) || !finishClose(save, closedName)) *ok = false;
}

void FileManagerImpl::closeOpenFiles(bool* ok) {
  QString closedName;
  closeProject(ok, closedName, true);
}

QStringList FileManagerImpl::discardOpenFiles() {
  QStringList unsaved;
  if (!project_) return unsaved;
  // The names are collected before closing, while the items and the project still exist.
  if (project_->changed()) unsaved.append(project_->fileName());
  const Utils::Vector<FileItem::REF> modified = modifiedFiles();
  for (uint32_t index = 0; index < modified.count(); ++index) unsaved.append(modified[index]->fileName());
  QString closedName;
  // With save off nothing is written, so this close has no failure to report.
  finishClose(false, closedName);
  return unsaved;
}

void FileManagerImpl::reload() {
  if (!project_) return;
  bool ok = true;
  QString closedName;
  // Without the question the save flag stays true, so changes are written first and the project
  // then comes back from its own file.
  closeProject(&ok, closedName, false);
  // A project still under the placeholder name has no file to read back, so it just stays closed.
  if (ok && closedName != QLatin1String(kNewProjectName)) openProject(closedName, false, false);
}

void FileManagerImpl::setProjectChanged() {
  if (!project_) return;
  project_->setChanged(true);
  refreshProjectView();
}

void FileManagerImpl::removeUnsettledFile(const QString& fileName) {
  // The map holds the data and the list the order of the names, so both have to lose the entry
  // together.
  unsettled_.remove(fileName);
  unsettledOrder_.removeAll(fileName);
}

void FileManagerImpl::announceFilesAdded(const Utils::Vector<FileItem*>& items) {
  if (project_) project_->setChanged(true);
  emit projectChanged();
  emit filesAdded(items);
}

void FileManagerImpl::announceFileRemoved() {
  if (const Utils::Ref<HistoryManager> history = manager_.historyManager()) history->clear();
  if (project_) project_->setChanged(true);
  emit projectChanged();
}

// Puts the same pair of signals around a single write that saveAll() puts around its items.
void FileManagerImpl::writeAlone(const std::function<void()>& write) {
  emit saveUnplugData();
  write();
  emit saveReplugData();
}

bool FileManagerImpl::closePending() {
  if (!pendingClose_) return true;
  // Reset before the work, so the noted close is carried out once at most. Without a noted close
  // there is nothing to do and opening may go on.
  pendingClose_ = false;
  QString closedName;
  return finishClose(pendingSave_, closedName);
}

// A project file is read before the open project closes: one the reader refuses leaves it as it was.
bool FileManagerImpl::openProjectFile(const QString& fileName) {
  ProjectContent content;
  QString error;
  if (!readProjectContent(fileName, content, error)) {
    tell("Can't open project", QStringLiteral("The project file '%1' could not be opened: %2").arg(fileName, error));
    return false;
  }
  if (!closePending()) return false;
  // Passes on the content that was just checked, so the file is not read a second time after the
  // old project has closed.
  openProject(fileName, false, false, &content);
  // Opening can still be refused, for example when no base J file is configured, and then no
  // project is left open.
  return project_.get() != nullptr;
}

bool FileManagerImpl::openDatabase(const QString& fileName, FileHandler* handler) {
  ProjectProgressDlgImpl progress;
  progress.setText(QStringLiteral("Opening J file: "));
  progress.setTotal(1);
  progress.setCurrent(0);
  progress.setCurrentFileName(fileName);
  progress.show();
  // Creates the temporary project around the database without the properties dialog and without
  // asking where to save it.
  openProject(QString::fromUtf8(kNewProjectName), true, true);
  if (!project_) return false;
  connect(handler, &FileHandler::updateProgress, &progress, &ProjectProgressDlgImpl::setCurrentFileProgress);
  const FileItem::REF item = handler->addReadOnlyFile(fileName);
  if (item) {
    // Announced here because the item is added through the handler directly and not through the
    // project view.
    Utils::Vector<FileItem*> added;
    added.add(item.get());
    emit filesAdded(added);
  }
  disconnect(handler, &FileHandler::updateProgress, &progress, &ProjectProgressDlgImpl::setCurrentFileProgress);
  progress.setCurrentFileProgress(100);
  setProjectChanged();
  // The list gets the database's own name, since openProject() skips the placeholder under which
  // the project runs.
  addRecent(fileName);
  return true;
}

// Chooses by the ending in any letter case: ".jep" is a project and ".j" a database. Like the
// close methods it only ever sets ok to false. A noted close is carried out once the project file
// has been read or a handler found, so an unsuitable name leaves the open project alone.
void FileManagerImpl::openFile(const QString& fileName, bool* ok) {
  const QString folded = fileName.toLower();
  if (folded.endsWith(QLatin1String(".jep"))) {
    if (!openProjectFile(fileName)) *ok = false;
  } else if (folded.endsWith(QLatin1String(".j"))) {
    FileHandler* handler = handlerForFile(fileName);
    if (!handler) {
      tell("Can't open file", QStringLiteral("Can't find a handler for file %1.").arg(fileName));
      *ok = false;
    } else if (!closePending() || !openDatabase(fileName, handler)) {
      *ok = false;
    }
  } else {
    tell("Can't open file", QStringLiteral("The file %1 is not a JEditor  project or J data file").arg(fileName));
    *ok = false;
  }
}

void FileManagerImpl::openStartFile() {
  if (startFile_.isEmpty()) return;
  QString name = rewriteStartName(startFile_);
  const QFileInfo info(QString::fromUtf8(systemName(name)));
  // An existing file is passed on with its full path, so the recent list does not depend on the
  // current folder. A missing one keeps its name as given.
  if (info.exists()) name = info.absoluteFilePath();
  bool ok = true;
  openFile(name, &ok);
}

void FileManagerImpl::onOpenRequested(bool* ok) {
  // Drops what an earlier request may have left, so a refusal here cannot lead to a close later.
  pendingClose_ = false;
  if (!askBeforeClose(true, pendingSave_)) {
    *ok = false;
    return;
  }
  // Nothing is closed yet; the answer waits in pendingSave_ until closePending() runs. Without an
  // open project there is nothing to note.
  pendingClose_ = project_.get() != nullptr;
}

void FileManagerImpl::onRecentOpened(const QString& fileName, bool* ok) {
  openFile(fileName, ok);
  // Clears the note when openFile() gave up before closing, or the next open would close the
  // project on an old answer.
  pendingClose_ = false;
}

void FileManagerImpl::onNewActivated() {
  bool ok = true;
  closeOpenFiles(&ok);
  if (ok) openProject(QString::fromUtf8(kNewProjectName), true, false);
}

// The questions come in their order, the close one first; the chosen file is read before anything closes.
void FileManagerImpl::onOpenActivated() {
  if (!askBeforeClose(true, pendingSave_)) return;
  QString name = chooseOne(Prompter::Kind::OpenFile, QString(), kProjectFilter, "Open project",
                           QStringLiteral("Select Project"));
  // Nothing has been noted or closed so far, so cancelling leaves the open project as it is.
  if (name.isEmpty()) return;
  MgrUtils::makeNameValid(name, QStringLiteral("jep"));
  pendingClose_ = project_.get() != nullptr;
  openProjectFile(name);
  pendingClose_ = false;
}

void FileManagerImpl::onJOpenActivated() {
  bool ok = true;
  // Here the open project is closed before the file chooser appears, so cancelling the chooser
  // leaves no project open.
  closeOpenFiles(&ok);
  if (!ok) return;
  QString name = chooseOne(Prompter::Kind::OpenFile, QString(), "J Databases (*.j)", "Open J Database",
                           QStringLiteral("Select J Database"));
  if (name.isEmpty()) return;
  MgrUtils::makeNameValid(name, QStringLiteral("j"));
  FileHandler* handler = handlerForFile(name);
  if (!handler) {
    tell("Can't open file", QStringLiteral("Can't find a handler for file  %1.").arg(name));
    return;
  }
  openDatabase(name, handler);
}

void FileManagerImpl::onSaveActivated() { saveAll(); }

void FileManagerImpl::onSaveAsActivated() { saveProjectAs(); }

void FileManagerImpl::onCloseActivated() {
  bool ok = true;
  closeOpenFiles(&ok);
  updateActionsAndCaption();
}

void FileManagerImpl::onExportStarted() {
  emit exportStarted();
  // The unplug signal follows exportStarted, and the replug signal comes before exportCompleted,
  // so the two pairs are nested.
  emit saveUnplugData();
}

void FileManagerImpl::onExportCompleted() {
  emit saveReplugData();
  emit exportCompleted();
}

}  // namespace JEditor
