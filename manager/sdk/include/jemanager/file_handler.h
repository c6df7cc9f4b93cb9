// The plug-in side of the files of a project. A file handler serves one file type and owns one file item per
// file of that type in the project; the file manager drives them, the plug-ins implement them. Handlers are
// builders of the type "vesk/core/filehandler" whose name is the key other handlers name as a dependency.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include "jemanager/builder.h"
#include "jemanager/export.h"
#include "jemanager/property_bag.h"
#include "jutils/object.h"

class QMenu;

namespace JEditor {

class FileHandler;

// Which file operation a handler or item announces. The scene-data plug-in's items rely on open being 0 and
// close 1.
enum FileOperation { FileOpen = 0, FileClose = 1, FileSave = 2, FileSaveAs = 3 };

// One file of the project.
class JEMANAGER_API FileItem : public QObject, public Utils::Object {
  Q_OBJECT

 public:
  using REF = Utils::Ref<FileItem>;

  FileItem();
  ~FileItem() override;

  // The key of its handler.
  virtual QString handlerName() = 0;
  // What the project view sorts it by, and what it shows.
  virtual QString sortText() = 0;
  virtual QString displayName() = 0;
  // The full file name, as the project file records it.
  virtual QString fileName() = 0;
  // Whether it has changes to save.
  virtual bool shouldSave() = 0;
  // The bag the project file keeps with it; never an empty reference.
  virtual Utils::Ref<PropertyBag> projectData() = 0;
  virtual bool readOnly() = 0;
  // Adds its own entries to the project view's context menu.
  virtual void addMenuItems(QMenu* menu) = 0;
  virtual FileHandler* handler() = 0;
  // Whether "Remove from project" is allowed now, and whether "Save As..." is offered.
  virtual bool canRemove() = 0;
  virtual bool canSaveAs() = 0;
  virtual void markChanged() = 0;

 public slots:
  virtual void showProperties() = 0;
  virtual void returnPressed() = 0;
  virtual void doubleClicked() = 0;
  // save and saveAs report their progress through updateProgress.
  virtual void save() = 0;
  virtual void close() = 0;
  virtual void saveAs(const QString& fileName) = 0;

 signals:
  void fileOpStarted(FileOperation op, FileItem* item);
  void fileOpCompleted(FileOperation op, FileItem* item);
  // 0 to 100.
  void updateProgress(unsigned int percent);
};

class JEMANAGER_API FileHandler : public QObject, public Builder {
  Q_OBJECT

 public:
  FileHandler();
  ~FileHandler() override;

  // "vesk/core/filehandler".
  QString type() override;
  QObject* qObject() { return this; }

  // The file type's name ("J Game Schema").
  virtual QString description() = 0;
  virtual unsigned int extensionCount() = 0;
  // The i-th extension, without the dot, in lower case.
  virtual QString extension(unsigned int i) = 0;
  // Adds an existing file to the project; an empty reference when the handler refuses it.
  virtual FileItem::REF addReadOnlyFile(const QString& fileName) = 0;
  // The item of a file a project file lists, with the bag kept for it.
  virtual FileItem::REF loadItem(const QString& fileName, const Utils::Ref<PropertyBag>& data) = 0;
  // Closes all its items and forgets them.
  virtual void closeAll() = 0;
  virtual void removeItem(const FileItem::REF& item) = 0;
  virtual unsigned int itemCount() = 0;
  virtual FileItem::REF item(unsigned int i) = 0;
  // Nobody calls it; handlers do nothing in it.
  virtual void reserved(void* unused) = 0;
  // Whether the project view offers "New %1 file...".
  virtual bool canCreate() = 0;
  // Creates a new file under the name (which may exist) and adds it for reading and writing; an empty
  // reference on failure.
  virtual FileItem::REF addFile(const QString& fileName) = 0;
  // Whether the items keep an order the user sets with moveUp and moveDown.
  virtual bool isOrdered() = 0;
  virtual void moveUp(const FileItem::REF& item) = 0;
  virtual void moveDown(const FileItem::REF& item) = 0;
  // The load order of two of its files: negative when A loads before B, positive after, 0 when either will do.
  virtual int compareFiles(const char* nameA, PropertyBag* dataA, const char* nameB, PropertyBag* dataB) = 0;
  // The names of the handlers whose files are handled before this handler's.
  virtual unsigned int dependencyCount() = 0;
  virtual QString dependency(unsigned int i) = 0;

 signals:
  void fileOpStarted(FileOperation op, FileItem* item);
  void fileOpCompleted(FileOperation op, FileItem* item);
  // 0 to 100, while the file manager loads one of its files.
  void updateProgress(unsigned int percent);
};

}  // namespace JEditor

Q_DECLARE_METATYPE(JEditor::FileOperation)
