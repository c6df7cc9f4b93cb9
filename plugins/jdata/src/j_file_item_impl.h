// The files of the scene-data file handler. Neither kind is edited in place: a database item opens a working
// copy in the temporary folder and copies it back over its file on Save; a JML item reads its file into a
// working database of its own and writes the file again from it on Save. Close drops the database, which
// unmounts it, and deletes the working file. A read-only item never writes its file.
#pragma once

#include "jejwidgets/j_file_item.h"
#include "jemanager/property_bag.h"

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

  J::Database database_;
  QString workingName_;

 private:
  JFileHandlerImpl& handler_;
  QString fileName_;
  bool readOnly_;
  bool changed_ = false;
};

// An engine database (".j"), through a working copy: access 3, or 1 for a read-only file.
class DatabaseFileItem : public JFileItemImpl {
  Q_OBJECT

 public:
  using JFileItemImpl::JFileItemImpl;
  int kind() override;
  bool open() override;

 protected:
  bool writeBack() override;
  bool writeTo(const QString& fileName) override;

 private:
  // Saves the working database; false, the user told, when the engine refuses.
  bool saveWorking();
  // Copies with the copier, its progress forwarded as the item's; false with the copier's reason.
  bool copy(const QString& source, const QString& target, QString& error);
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
