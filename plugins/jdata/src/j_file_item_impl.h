// The files of the scene-data file handler. Neither kind is edited in place: a database item opens a working
// copy in the temporary folder and copies it back over its file on Save; a JML item reads its file into a
// working database of its own and writes the file again from it on Save. Close drops the database, which
// unmounts it, and deletes the working file. A read-only item never writes its file. A database opened for
// writing holds the store's writer lock on its file while it is open: a file another writer holds opens
// read-only here, and a file that changed since its working copy was made is not written over.
#pragma once

#include <QtCore/QDateTime>

#include "jejwidgets/j_file_item.h"
#include "jemanager/property_bag.h"
#include "jsys/file.h"

namespace JEditor {

class JFileHandlerImpl;

class JFileItemImpl : public JFileItem {
  Q_OBJECT

 public:
  JFileItemImpl(JFileHandlerImpl& handler, const QString& fileName, bool readOnly);
  ~JFileItemImpl() override;

  // Opens the file; false, the user told and the error logged, when it cannot be.
  virtual bool open() = 0;

  QString handlerName() override;
  QString sortText() override;
  QString displayName() override;
  QString fileName() override;
  bool shouldSave() override;
  // "access": "read" for a read-only file, else "read-modify-create".
  Utils::Ref<PropertyBag> projectData() override;
  bool readOnly() override;
  void addMenuItems(QMenu* menu) override;
  FileHandler* handler() override;
  bool canRemove() override;
  bool canSaveAs() override;
  void markChanged() override;
  J::Database database() override;

 public slots:
  void showProperties() override;
  void returnPressed() override;
  void doubleClicked() override;
  void save() override;
  void close() override;
  void saveAs(const QString& fileName) override;

 protected:
  // Write the database to the item's file, or to another; false, the user told, when it failed.
  virtual bool writeBack() = 0;
  virtual bool writeTo(const QString& fileName) = 0;
  // A fresh working file in the editor's temporary folder; empty when there is none.
  static QString newWorkingName();
  // Drops the database and deletes the working file.
  void release();
  // The file is read-only here for this run only; the project keeps the access it gave.
  void keepReadOnlyForNow() { readOnlyForNow_ = true; }

  J::Database database_;
  QString workingName_;

 private:
  JFileHandlerImpl& handler_;
  QString fileName_;
  bool readOnly_;
  bool readOnlyForNow_ = false;
  bool changed_ = false;
};

// An engine database (".j"), through a working copy: access 3, or 1 for a read-only file.
class DatabaseFileItem : public JFileItemImpl {
  Q_OBJECT

 public:
  using JFileItemImpl::JFileItemImpl;
  ~DatabaseFileItem() override;
  int kind() override;
  bool open() override;

 public slots:
  void close() override;

 protected:
  bool writeBack() override;
  bool writeTo(const QString& fileName) override;

 private:
  // What tells a file's contents changed: its size and last write time.
  struct Stamp {
    qint64 size = -1;
    QDateTime written;
    bool operator==(const Stamp& other) const { return size == other.size && written == other.written; }
  };
  static Stamp stampOf(const QString& fileName);

  // Another writer's lock on the file makes it read-only here, the user told; else this item takes the lock.
  void takeWriterLockOrKeepReadOnly();
  void takeWriterLock(const QString& fileName);
  void dropWriterLock();
  // False, the user told, when the file changed since the working copy was made or last written back.
  bool unchangedSinceCopied();
  // Saves the working database; false, the user told, when the engine refuses.
  bool saveWorking();
  // Copies with the copier, its progress forwarded as the item's; false with the copier's reason.
  bool copy(const QString& source, const QString& target, QString& error);

  JIF_FileHandle* writerLock_ = JIF_INVALID_FILE;
  Stamp copied_;
};

// A JML file (".jml"), read into a new working database (access 3, no base file) and written from it.
class JmlFileItem : public JFileItemImpl {
  Q_OBJECT

 public:
  using JFileItemImpl::JFileItemImpl;
  int kind() override;
  bool open() override;

 protected:
  bool writeBack() override;
  bool writeTo(const QString& fileName) override;

 private:
  // A file whose reading logged errors or warnings is written only when the user agrees.
  bool mayWrite();

  bool readWithProblems_ = false;
};

}  // namespace JEditor
