// The open project and its files. The file manager owns at most one project: it creates, opens, saves, saves
// under a new name, closes and reloads it, finds the handler of a file by its extension, and announces each
// phase by its signals so that plug-ins take part. Reached through Manager::fileManager; GUI thread only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "jemanager/export.h"
#include "jemanager/file_handler.h"
#include "jemanager/settings_file.h"
#include "jutils/object.h"
#include "jutils/vector.h"

namespace JEditor {

// The file name of a project that was never saved.
constexpr const char kNewProjectName[] = "[New Project]";

class JEMANAGER_API Project {
 public:
  virtual ~Project();
  virtual QString name() = 0;
  virtual QString description() = 0;
  virtual bool readOnly() = 0;
  virtual QString fileName() = 0;
  virtual bool changed() = 0;
  // The three setters mark the project changed, even when the value stays.
  virtual void setName(const QString& name) = 0;
  virtual void setDescription(const QString& description) = 0;
  virtual void setFileName(const QString& fileName) = 0;
  virtual void setChanged(bool changed) = 0;
  virtual void setReadOnly(bool readOnly) = 0;
  // The properties dialog: the file name shown, name and description edited (kept however it closes).
  virtual void showProperties() = 0;
};

class JEMANAGER_API FileManager : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  FileManager();
  ~FileManager() override;

  // The open project, null when none; not to be kept beyond the project's life.
  virtual Project* project() = 0;
  // The handler of the file's extension (the text after its last dot), compared lower-cased; null when none.
  virtual FileHandler* handlerForFile(const QString& fileName) = 0;
  // The settings file ("jes") to read or write: the name given, else the one the user chooses; an existing
  // file to write is overwritten only when the user agrees. Empty when there is none.
  virtual QString settingsFileName(bool forWrite, const QString& fileName) = 0;
  // The settings file of that name, or of the one the user chooses as above, opened for reading or writing; an
  // empty reference when there is no name.
  virtual Utils::Ref<SettingsFile> openSettingsFile(bool forWrite, const QString& fileName) = 0;
  // The project view's "new file" and "add file" actions for the handler; an empty reference while no project
  // is open, the handler has no extension or the project view has no entry for it.
  virtual FileItem::REF createFileInProject(FileHandler* handler, QWidget* parent) = 0;
  virtual FileItem::REF addFileToProject(FileHandler* handler, QWidget* parent) = 0;
  // Save All: the project file, unless the project is read-only, then every file with changes. False when
  // something could not be saved (a new project left unnamed included), or when no project is open.
  virtual bool saveAll() = 0;
  // A fresh name in a folder of this process's own inside the temporary folder; null on failure.
  virtual QString tempFileName() = 0;
  // Closes the project without asking and without saving anything; the names of the files whose changes were
  // not saved, and the project's own when it had changes.
  virtual QStringList discardOpenFiles() = 0;

 public slots:
  // Closes the project, asking about unsaved changes; the flag becomes false when the user cancels or a
  // project file to save cannot be written.
  virtual void closeOpenFiles(bool* ok) = 0;
  // Saves and closes the project without asking, then opens the same project file again.
  virtual void reload() = 0;
  // Marks the open project changed; nothing without one.
  virtual void setProjectChanged() = 0;

 signals:
  void openStarted(const QString& projFileName);
  void openCompleted(const QString& projFileName);
  void closePreCheckSave();
  void closeStarted();
  void closeClearData();
  void closePreSave(const Utils::Vector<FileItem::REF>& modified);
  void closePostSave();
  void closeCompleted();
  void saveStarted();
  void savePostSaveProject();
  void saveUnplugData();
  void saveReplugData();
  void saveCompleted();
  void projectChanged();
  void filesAdded(const Utils::Vector<FileItem*>& items);
  void importStarted();
  void importCompleted();
  void exportStarted();
  void exportCompleted();
};

}  // namespace JEditor
