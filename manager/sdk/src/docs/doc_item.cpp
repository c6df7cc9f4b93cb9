/*
 * Keeps a file and the views that show it in step. One view at most is active: reading fills it
 * from the file, writing takes the content from it, and markChanged notes that it holds unsaved
 * changes. Generation numbers tell which views hold the current content; saving changes, or
 * reloading after an external change, takes a new number, so a view left at an older one is read
 * again when it becomes active. setActiveView brings this together: it settles pending changes,
 * then compares file times, then loads.
 */
#include "jemanager/doc_item.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdio>

#include "jcom/factory_manager.h"
#include "jemanager/doc_view.h"
#include "jemanager/file_copier.h"
#include "jemanager/prompter.h"
#include "jnet/file_component.h"
#include "jnet/stream.h"
#include "log_category.h"

namespace JEditor {

namespace {

// The file component opened on the file in the mode, or null (logged) when it cannot be made or opened.
Net::FileComponent* openFile(const QString& fileName, int mode) {
  Net::FileComponent* file = nullptr;
  if (Com::failed(Com::FactoryManager::createInstance(Net::kFileComponentClassId, nullptr, Net::FileComponent::iid,
                                                      reinterpret_cast<void**>(&file), Net::kLibraryName)) ||
      !file) {
    JEMANAGER_ERROR("Can't make the file component for '%s'", fileName.toUtf8().constData());
    return nullptr;
  }
  // A negative result means failure. The component is then released here, as the caller gets only
  // null; on success the caller must release it.
  if (file->open(QFile::encodeName(fileName).constData(), mode) < 0) {
    JEMANAGER_ERROR("Can't open '%s' for %s", fileName.toUtf8().constData(), mode == 0 ? "reading" : "writing");
    file->release();
    return nullptr;
  }
  return file;
}

// The stream carries a reference of its own, which the caller releases besides the file's. Callers
// test for null, the value it keeps when the file does not offer the interface.
template <class Stream>
Stream* streamOf(Net::FileComponent* file) {
  Stream* stream = nullptr;
  file->queryInterface(Stream::iid, reinterpret_cast<void**>(&stream));
  return stream;
}

// A new file beside the target, that replaces it once it is whole.
QString sideName(const QString& fileName) {
  // For "/home/u/notes.txt" this gives "/home/u/.notes.txt.saving". Being in the same directory
  // keeps both names on one file system, which rename needs.
  const QFileInfo info(fileName);
  return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".saving");
}

bool replaceWith(const QString& side, const QString& target) {
  // The renamed file brings its own permissions along, so those of the target are copied first;
  // otherwise a save would change them.
  if (QFile::exists(target)) QFile::setPermissions(side, QFile::permissions(target));
  return std::rename(QFile::encodeName(side).constData(), QFile::encodeName(target).constData()) == 0;
}

}  // namespace

DocItem::DocItem(FileHandler* handler, const QString& fileName)
    : handler_(handler), fileName_(fileName), lastModified_(diskLastModified()) {}

DocItem::~DocItem() = default;

QString DocItem::sortText() { return QFileInfo(fileName_).fileName(); }
QString DocItem::displayName() { return QFileInfo(fileName_).fileName(); }
QString DocItem::fileName() { return fileName_; }
bool DocItem::shouldSave() { return changesPending_; }
bool DocItem::readOnly() { return !QFileInfo(fileName_).isWritable(); }
FileHandler* DocItem::handler() { return handler_; }
bool DocItem::canSaveAs() { return true; }
void DocItem::markChanged() { changesPending_ = true; }

// Needs an active view; _setActiveView and discardChanges check for one before they call. The view
// takes over the item's generation, which marks it as up to date.
bool DocItem::read() {
  Net::FileComponent* file = openFile(fileName_, Net::FileComponent::Read);
  if (!file) return false;
  Net::ReadStream* stream = streamOf<Net::ReadStream>(file);
  if (stream) {
    activeView_->read(stream);
    stream->release();
  }
  file->release();
  if (!stream) return false;
  activeView_->setGeneration(generation_);
  changesPending_ = false;
  return true;
}

// The view writes to the side file, and the target is replaced only after that succeeded. A
// failure on the way removes the side file and leaves the target's old content in place.
bool DocItem::write(const QString& fileName) {
  if (!activeView_->canWrite()) {
    JEMANAGER_INFO("Not writing '%s', provider '%s' is unable", fileName.toUtf8().constData(),
                   activeView_->desc().toUtf8().constData());
    return false;
  }
  const QString side = sideName(fileName);
  Net::FileComponent* file = openFile(side, Net::FileComponent::Write);
  if (!file) return false;
  Net::WriteStream* stream = streamOf<Net::WriteStream>(file);
  const bool written = stream && activeView_->write(stream);
  if (stream) stream->release();
  file->release();
  if (written && replaceWith(side, fileName)) return true;
  QFile::remove(side);
  JEMANAGER_ERROR("Error writing to file '%s'", fileName.toUtf8().constData());
  return false;
}

void DocItem::save() { savePending(); }

bool DocItem::savePending() {
  // True means that nothing is left unsaved, so having nothing to save counts as success.
  if (!activeView_ || !changesPending_) return true;
  if (!write(fileName_)) {
    Prompter::information(nullptr, QStringLiteral("Can't save"),
                          QStringLiteral("Couldn't save file %1.\nThe changes are still pending.").arg(fileName_));
    return false;
  }
  generation_ = newGeneration();
  activeView_->setGeneration(generation_);
  changesPending_ = false;
  // Taken after the write, so that the item's own save is not mistaken for an external change.
  lastModified_ = diskLastModified();
  return true;
}

// A generation no view has shown, where going back to 0 would leave the views read at 0 up to date.
void DocItem::close() { generation_ = newGeneration(); }

int DocItem::newGeneration() { return ++lastGeneration_; }

// With an active view the new file gets the view's content, pending changes included; without one
// the file on disk is copied. The item moves to the new name only after success.
void DocItem::saveAs(const QString& fileName) {
  if (activeView_) {
    if (!write(fileName)) {
      Prompter::information(nullptr, QStringLiteral("Can't save as"),
                            QStringLiteral("Couldn't save file %1 as %2.").arg(fileName_, fileName));
      return;
    }
    fileName_ = fileName;
    // Without pending changes the content is the same as before, so the generation stays and other
    // views remain up to date.
    if (changesPending_) {
      changesPending_ = false;
      generation_ = newGeneration();
      activeView_->setGeneration(generation_);
    }
    lastModified_ = diskLastModified();
    return;
  }
  QString error;
  if (!FileCopier::create()->copy(fileName_, fileName, true, error)) {
    Prompter::information(nullptr, QStringLiteral("Can't save as"),
                          QStringLiteral("Couldn't save file %1 as %2:\n%3").arg(fileName_, fileName, error));
    return;
  }
  fileName_ = fileName;
}

void DocItem::setActiveView(DocView* view) {
  // Questions and view reads below can lead back here; such a nested call is dropped.
  if (settingActive_) return;
  settingActive_ = true;
  _setActiveView(view);
  settingActive_ = false;
  // Refreshed whatever the outcome, so a user who declined a reload is not asked again until the
  // file changes once more.
  lastModified_ = diskLastModified();
}

void DocItem::clearActiveView() {
  activeView_ = nullptr;
  changesPending_ = false;
}

void DocItem::discardChanges() {
  if (activeView_) read();
}

QDateTime DocItem::diskLastModified() const { return QFileInfo(fileName_).lastModified(); }

bool DocItem::askFirst(const QString& caption, const QString& text, const QString& first, const QString& second) {
  Prompter::Message message;
  message.caption = caption;
  message.text = text;
  message.buttons = QStringList{first, second};
  return Prompter::current().message(message) == 0;
}

// Suppose views A and B are both at generation 3, the last one given out, and A has changes.
// Switching to B and answering Yes saves A and moves the item and A to 4; B is still at 3, so the
// generations differ and B is read.
void DocItem::_setActiveView(DocView* view) {
  if (view != activeView_) {
    if (activeView_ && changesPending_) {
      const QString text =
          view ? QStringLiteral("Do you want to save pending changes in %1 and load %2 into %3 ?\n"
                                "'No' will DISCARD changes.")
                     .arg(activeView_->desc(), fileName_, view->desc())
               : QStringLiteral("Do you want to save pending changes in %1 ?\n'No' will DISCARD changes.")
                     .arg(activeView_->desc());
      // ActWithoutAsking saves here, and it is tested first so that no question appears.
      if (internalPolicy_ == ActWithoutAsking ||
          askFirst(QStringLiteral("Save pending changes ?"), text, QStringLiteral("&Yes"), QStringLiteral("&No"))) {
        // Changes that could not be saved stay in the view that holds them.
        if (!savePending()) return;
      } else {
        discardChanges();
      }
    }
    activeView_ = view;
  }
  if (!activeView_) return;
  // Equal generations mean the view already holds the item's content, so only a different file
  // time calls for a reload.
  if (activeView_->generation() == generation_) {
    if (diskLastModified() == lastModified_) return;
    if (changesPending_) {
      if (!askFirst(QStringLiteral("External changes"),
                    QStringLiteral("File %1 has been changed within JEditor AND externally.\n"
                                   "Do you want to reload the file into %2 discarding your JEditor changes ?")
                        .arg(fileName_, activeView_->desc()),
                    QStringLiteral("Reload from disk"), QStringLiteral("Keep JEditor changes"))) {
        return;
      }
    } else if (externalPolicy_ != ActWithoutAsking &&
               !askFirst(QStringLiteral("External changes"),
                         QStringLiteral("File %1 has been changed externally. Do you want to reload it into %2?")
                             .arg(fileName_, activeView_->desc()),
                         QStringLiteral("Yes"), QStringLiteral("No"))) {
      return;
    }
    // Makes the other views out of date too, so that they also reload when they become active.
    generation_ = newGeneration();
  }
  read();
}

}  // namespace JEditor
