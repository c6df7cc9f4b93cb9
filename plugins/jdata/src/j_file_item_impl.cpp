/*
 * Opens project files through a working file with a temporary name, so edits stay out of the
 * original until a save. A database item copies the original there and copies it back, guarded by
 * a writer lock and a stamp of size and time; a JML item imports the text into a new database and
 * exports it again. The base class runs the common order of signals, change flag and release, and
 * leaves the actual writing to writeBack and writeTo.
 */
#include "j_file_item_impl.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include "j_file_handler_impl.h"
#include "jemanager/file_copier.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"
#include "failure.h"
#include "file_names.h"
#include "jml_files.h"
#include "log_category.h"

namespace JEditor {

namespace {

constexpr const char kOpenCaption[] = "Can't open J File";
constexpr const char kSaveCaption[] = "Can't save J File";
constexpr unsigned int kFailed = 0x80000000u;

}  // namespace

JFileItemImpl::JFileItemImpl(JFileHandlerImpl& handler, const QString& fileName, bool readOnly)
    : handler_(handler), fileName_(fileName), readOnly_(readOnly) {}

// Drops the database and the working file of an item that was not closed, without signals; after a
// close there is nothing left to do.
JFileItemImpl::~JFileItemImpl() { release(); }

QString JFileItemImpl::handlerName() { return handler_.name(); }
QString JFileItemImpl::sortText() { return displayName(); }
QString JFileItemImpl::displayName() { return QFileInfo(localFileName(fileName_)).fileName(); }
QString JFileItemImpl::fileName() { return fileName_; }
bool JFileItemImpl::shouldSave() { return changed_ && !readOnly(); }

Utils::Ref<PropertyBag> JFileItemImpl::projectData() {
  Utils::Ref<PropertyBag> bag = PropertyBag::create();
  // Stores the lasting choice and not readOnly(): a file that was merely in use by another program
  // this time keeps its write access in the project.
  bag->setString("access", readOnly_ ? "read" : "read-modify-create");
  return bag;
}

// Two reasons are kept apart: the project's own setting, and a writer found when the file was
// opened.
bool JFileItemImpl::readOnly() { return readOnly_ || readOnlyForNow_; }
void JFileItemImpl::addMenuItems(QMenu*) {}
FileHandler* JFileItemImpl::handler() { return &handler_; }
bool JFileItemImpl::canRemove() { return true; }
bool JFileItemImpl::canSaveAs() { return !readOnly(); }

void JFileItemImpl::markChanged() {
  // Ignored while read-only, so such an item does not ask to be saved.
  if (!readOnly()) changed_ = true;
}

J::Database JFileItemImpl::database() { return database_; }
void JFileItemImpl::showProperties() {}
void JFileItemImpl::returnPressed() {}
void JFileItemImpl::doubleClicked() {}

void JFileItemImpl::save() {
  if (readOnly() || !database_.valid()) return;
  emit fileOpStarted(FileSave, this);
  // A failed write leaves the item changed, so it still counts as unsaved.
  if (writeBack()) changed_ = false;
  emit fileOpCompleted(FileSave, this);
}

void JFileItemImpl::saveAs(const QString& fileName) {
  if (readOnly() || !database_.valid()) return;
  // The item itself is excepted, so its own name does not count as taken.
  if (handler_.isOpen(fileName, this)) {
    reportFailure(kSaveCaption, QStringLiteral("Couldn't copy from file %1 to file %2:\n%3")
                           .arg(fileName_, fileName, QStringLiteral("That file is open in the project.")));
    return;
  }
  // The project opens a file by its extension: a database written under a JML name, or a JML file under a
  // database's, would not open again.
  if (isDatabaseName(fileName) != (kind() == DatabaseFile)) {
    reportFailure(kSaveCaption, QStringLiteral("Couldn't copy from file %1 to file %2:\n%3")
                           .arg(fileName_, fileName, QStringLiteral("The new name is not a file of the same kind.")));
    return;
  }
  emit fileOpStarted(FileSaveAs, this);
  if (writeTo(fileName)) {
    // The name changes after the write has succeeded; until then fileName() gives the old one,
    // which is why writeTo is handed the target.
    fileName_ = fileName;
    changed_ = false;
  }
  emit fileOpCompleted(FileSaveAs, this);
}

void JFileItemImpl::close() {
  // Sent before the release, so receivers can still reach the open database; by the completed
  // signal it is gone.
  emit fileOpStarted(FileClose, this);
  release();
  emit fileOpCompleted(FileClose, this);
}

QString JFileItemImpl::newWorkingName() {
  Manager* manager = Manager::instance();
  const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>();
  // An empty name means that there is no file manager to give one, and both kinds of item then
  // fail to open.
  return files ? files->tempFileName() : QString();
}

void JFileItemImpl::release() {
  // The database is let go before its file is removed. Clearing the name makes a second call
  // harmless.
  database_ = J::Database();
  if (!workingName_.isEmpty()) QFile::remove(workingName_);
  workingName_.clear();
}

// The base destructor, which runs after this one, knows nothing of the lock.
DatabaseFileItem::~DatabaseFileItem() { dropWriterLock(); }

int DatabaseFileItem::kind() { return DatabaseFile; }

bool DatabaseFileItem::open() {
  // Comes first because it may turn the item read-only, which decides the access the working copy
  // is opened with below.
  if (!readOnly()) takeWriterLockOrKeepReadOnly();
  // Taken before the copy: if the file changes while it is being copied, the stamp no longer
  // matches and a later save is refused.
  copied_ = stampOf(fileName());
  workingName_ = newWorkingName();
  QString error;
  if (workingName_.isEmpty() || !copy(fileName(), workingName_, error)) {
    if (!error.isEmpty()) JEJDATA_ERROR("%s", error.toUtf8().constData());
    reportFailure(kOpenCaption,
                  QStringLiteral("Couldn't make working copy of J File: %1").arg(fileName()));
    // Each failure undoes what was done so far, working file and lock, since the handler drops an
    // item that did not open.
    release();
    dropWriterLock();
    return false;
  }
  const unsigned int access = readOnly() ? J::Database::kRead : J::Database::kReadModifyCreate;
  database_ = J::Database::open(localName(workingName_).constData(), access);
  if (!database_.valid()) {
    reportFailure(kOpenCaption, QStringLiteral("Couldn't open J File %1").arg(fileName()));
    release();
    dropWriterLock();
    return false;
  }
  return true;
}

void DatabaseFileItem::close() {
  JFileItemImpl::close();
  // The lock is held until the database is released and the completed signal has gone out.
  dropWriterLock();
}

DatabaseFileItem::Stamp DatabaseFileItem::stampOf(const QString& fileName) {
  const QFileInfo file(localFileName(fileName));
  // A missing file keeps the default stamp, so a file deleted after the copy no longer equals the
  // stamp taken then.
  Stamp stamp;
  if (file.exists()) {
    stamp.size = file.size();
    stamp.written = file.lastModified();
  }
  return stamp;
}

void DatabaseFileItem::takeWriterLockOrKeepReadOnly() {
  // Zero means that no other writer holds the file; otherwise the item gives up writing and the
  // user is told.
  if (JIF_WriterHolds(localName(fileName()).constData()) == 0) {
    takeWriterLock(fileName());
    return;
  }
  keepReadOnlyForNow();
  const QString text =
      QStringLiteral("J File %1 is being written by another program: it opens read-only.").arg(fileName());
  JEJDATA_WARNING("%s", text.toUtf8().constData());
  Prompter::information(nullptr, QStringLiteral("J File in use"), text);
}

// The store's own lock: the file opened for writing, and kept open.
void DatabaseFileItem::takeWriterLock(const QString& fileName) {
  // At most one lock is held, so the previous file's goes before the next is taken.
  dropWriterLock();
  writerLock_ = JIF_Open(localName(fileName).constData(), 4);
}

void DatabaseFileItem::dropWriterLock() {
  if (writerLock_ != JIF_INVALID_FILE) JIF_Close(writerLock_);
  // Reset so that a second drop, as from close and then the destructor, does not close the handle
  // again.
  writerLock_ = JIF_INVALID_FILE;
}

bool DatabaseFileItem::unchangedSinceCopied() {
  // Size and time must both agree: a file of 100 bytes written at 10:00 and again at 10:05 with
  // 100 bytes counts as changed.
  if (stampOf(fileName()) == copied_) return true;
  reportFailure(kSaveCaption, QStringLiteral("J File %1 changed since the editor copied it: it was not written "
                                             "over. The editor's changes stay in its working copy.")
                                  .arg(fileName()));
  return false;
}

bool DatabaseFileItem::saveWorking() {
  // Brings the open database's edits into the working file, which is what gets copied afterwards.
  if ((database_.save() & kFailed) == 0) return true;
  reportFailure(kSaveCaption, QStringLiteral("Couldn't save the working copy of J File %1").arg(fileName()));
  return false;
}

// The copy replaces the file, and with it the lock held on the old one: the lock is taken again on the new.
bool DatabaseFileItem::writeBack() {
  // The stamp is checked first, so a file changed elsewhere stops the save before anything is
  // written.
  if (!unchangedSinceCopied() || !saveWorking()) return false;
  QString error;
  if (copy(workingName_, fileName(), error)) {
    takeWriterLock(fileName());
    // The editor's own write changed size or time; without a new stamp the next save would take it
    // for someone else's change.
    copied_ = stampOf(fileName());
    return true;
  }
  JEJDATA_ERROR("%s", error.toUtf8().constData());
  reportFailure(kSaveCaption,
                QStringLiteral("Couldn't copy from working file to original file: %1").arg(fileName()));
  return false;
}

// The item goes on with the new file: its lock and stamp are the new file's.
bool DatabaseFileItem::writeTo(const QString& target) {
  if (!saveWorking()) return false;
  QString error;
  if (copy(workingName_, target, error)) {
    // Replaces the lock on the old file, which the item gives up once the copy exists.
    takeWriterLock(target);
    copied_ = stampOf(target);
    return true;
  }
  reportFailure(kSaveCaption,
                QStringLiteral("Couldn't copy from file %1 to file %2:\n%3").arg(fileName(), target, error));
  return false;
}

bool DatabaseFileItem::copy(const QString& source, const QString& target, QString& error) {
  const Utils::Ref<FileCopier> copier = FileCopier::create();
  // The copier's progress is passed on as the item's own, and from there the handler passes it
  // further.
  connect(copier.get(), &FileCopier::updateProgress, this, &FileItem::updateProgress);
  return copier->copy(source, target, true, error);
}

int JmlFileItem::kind() { return JmlFile; }

bool JmlFileItem::open() {
  workingName_ = newWorkingName();
  if (!workingName_.isEmpty()) {
    // No file is copied here: the database starts out new under the working name and the import
    // below fills it.
    database_ = J::Database::open(localName(workingName_).constData(), J::Database::kReadModifyCreate);
  }
  bool readable = false;
  // Two results are kept: a file read with warnings is readable and opens, but is remembered as
  // possibly incomplete. If the database did not open, readable stays false and the item is
  // refused.
  if (database_.valid()) readWithProblems_ = !importJmlFile(fileName(), database_, &readable);
  if (!readable) {
    reportFailure(kOpenCaption, QStringLiteral("Couldn't open J File %1").arg(fileName()));
    release();
    return false;
  }
  return true;
}

bool JmlFileItem::mayWrite() {
  // A file that was read without problems is written without a question.
  if (!readWithProblems_) return true;
  Prompter::Message question;
  question.kind = Prompter::Kind::Question;
  question.caption = QStringLiteral("Save JML File");
  question.text = QStringLiteral("Errors and/or Warnings were reported when JML File %1 was read, so it may not "
                                 "hold everything the file held.\nSave it anyway?")
                      .arg(fileName());
  question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
  // Button 1 is "No", so both Enter and Escape choose not to write; index 0 is the consent tested
  // below.
  question.defaultButton = 1;
  question.escapeButton = 1;
  return Prompter::current().message(question) == 0;
}

// Saving in place and under a new name are the same export, so both ask the question when it is
// due.
bool JmlFileItem::writeBack() { return writeTo(fileName()); }

bool JmlFileItem::writeTo(const QString& target) {
  if (!mayWrite()) return false;
  if (exportJmlFile(target, database_)) {
    // After a full export the file holds what the editor holds, so later saves ask no more.
    readWithProblems_ = false;
    return true;
  }
  reportFailure(kSaveCaption, QStringLiteral("Couldn't write JML File %1").arg(target));
  return false;
}

}  // namespace JEditor
