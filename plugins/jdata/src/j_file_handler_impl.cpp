/*
 * Keeps the list of open scene-data items and makes them from file names. Loading, adding and
 * read-only adding all end in open, which refuses a file that is already in the list, picks the
 * item's class by the extension and lists the item once it has opened. Closing takes items out of
 * the list first and closes them afterwards. The lookups by database walk the same list.
 */
#include "j_file_handler_impl.h"

#include <algorithm>

#include "failure.h"
#include "file_names.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/file_copier.h"
#include "jml_files.h"

namespace JEditor {

namespace {

constexpr const char kDatabaseExtension[] = "j";
constexpr const char kJmlExtension[] = "jml";

void refuse(const QString& text) { reportFailure("Can't open J File", text); }

}  // namespace

JFileHandlerImpl::JFileHandlerImpl() = default;
JFileHandlerImpl::~JFileHandlerImpl() = default;

// Passing an item as the exception lets it ask about a name without being stopped by itself, as
// when it is saved under another name.
bool JFileHandlerImpl::isOpen(const QString& fileName, const FileItem* except) const {
  return std::any_of(items_.begin(), items_.end(), [&](const Utils::Ref<JFileItemImpl>& item) {
    return item.get() != except && sameFile(item->fileName(), fileName);
  });
}

QString JFileHandlerImpl::name() { return QString::fromUtf8(kHandlerName); }
QString JFileHandlerImpl::description() { return QStringLiteral("J Database"); }
unsigned int JFileHandlerImpl::extensionCount() { return 2; }

QString JFileHandlerImpl::extension(unsigned int i) {
  return QString::fromUtf8(i == 0 ? kDatabaseExtension : i == 1 ? kJmlExtension : "");
}

FileItem::REF JFileHandlerImpl::addReadOnlyFile(const QString& fileName) { return open(fileName, true); }

FileItem::REF JFileHandlerImpl::loadItem(const QString& fileName, const Utils::Ref<PropertyBag>& data) {
  QString access;
  // Without a bag, without an "access" value or with any value but "read", the file is opened for
  // writing.
  const bool readOnly = data && data->getString("access", access) && access == QLatin1String("read");
  return open(fileName, readOnly);
}

void JFileHandlerImpl::closeAll() {
  // The list is emptied before the first item closes, so code reached by the close signals finds
  // no half-closed items; this local vector keeps them alive meanwhile.
  const std::vector<Utils::Ref<JFileItemImpl>> closing = std::move(items_);
  items_.clear();
  for (const Utils::Ref<JFileItemImpl>& item : closing) item->close();
}

void JFileHandlerImpl::removeItem(const FileItem::REF& item) {
  const auto found = std::find_if(items_.begin(), items_.end(),
                                  [&](const Utils::Ref<JFileItemImpl>& open) { return open.get() == item.get(); });
  if (found == items_.end()) return;
  // Holds a reference across the erase, which drops the list's own one, so the item still lives
  // while it closes and signals.
  const Utils::Ref<JFileItemImpl> removed = *found;
  items_.erase(found);
  removed->close();
}

unsigned int JFileHandlerImpl::itemCount() { return static_cast<unsigned int>(items_.size()); }

FileItem::REF JFileHandlerImpl::item(unsigned int i) {
  // An index past the end gives an empty reference.
  return i < items_.size() ? FileItem::REF(items_[i].get()) : FileItem::REF();
}

void JFileHandlerImpl::reserved(void*) {}
bool JFileHandlerImpl::canCreate() { return true; }

FileItem::REF JFileHandlerImpl::addFile(const QString& fileName) {
  // Tested before anything is written, because creating the blank file would otherwise go over one
  // that is in use here.
  if (isOpen(fileName)) {
    refuse(QStringLiteral("The file %1 is open in the project already.").arg(fileName));
    return {};
  }
  if (isDatabaseName(fileName)) {
    if (!FileCopier::createBlankJFile(fileName)) return {};
  } else if (!writeEmptyJmlFile(fileName)) {
    refuse(QStringLiteral("Couldn't write JML File %1").arg(fileName));
    return {};
  }
  // The new file is now opened like an existing one, with the same signals.
  return open(fileName, false);
}

bool JFileHandlerImpl::isOrdered() { return false; }
void JFileHandlerImpl::moveUp(const FileItem::REF&) {}
void JFileHandlerImpl::moveDown(const FileItem::REF&) {}

int JFileHandlerImpl::compareFiles(const char* nameA, PropertyBag*, const char* nameB, PropertyBag*) {
  const bool databaseA = isDatabaseName(QString::fromUtf8(nameA));
  const bool databaseB = isDatabaseName(QString::fromUtf8(nameB));
  // Gives -1 for "a.j" against "b.jml", 1 the other way round and 0 for two files of the same
  // sort; the bags play no part.
  return databaseA == databaseB ? 0 : (databaseA ? -1 : 1);
}

unsigned int JFileHandlerImpl::dependencyCount() { return 0; }
QString JFileHandlerImpl::dependency(unsigned int) { return {}; }

Utils::Vector<Utils::Ref<JFileItem>> JFileHandlerImpl::writableFiles() {
  Utils::Vector<Utils::Ref<JFileItem>> writable;
  for (const Utils::Ref<JFileItemImpl>& item : items_) {
    // Items that are read-only just for now are left out too, since readOnly() covers both cases.
    if (!item->readOnly()) writable.add(Utils::Ref<JFileItem>(item.get()));
  }
  return writable;
}

Utils::Ref<JFileItem> JFileHandlerImpl::itemForDatabase(const J::Database& database) {
  // Needed because an item that is closed holds an invalid database, which an invalid argument
  // could match.
  if (!database.valid()) return {};
  for (const Utils::Ref<JFileItemImpl>& item : items_) {
    if (item->database() == database) return Utils::Ref<JFileItem>(item.get());
  }
  return {};
}

void JFileHandlerImpl::markDatabaseChanged(const J::Database& database) {
  if (!database.valid()) return;
  for (const Utils::Ref<JFileItemImpl>& item : items_) {
    // A read-only item ignores the mark.
    if (item->database() == database) item->markChanged();
  }
}

FileItem::REF JFileHandlerImpl::open(const QString& fileName, bool readOnly) {
  if (isOpen(fileName)) {
    refuse(QStringLiteral("The file %1 is open in the project already.").arg(fileName));
    return {};
  }
  Utils::Ref<JFileItemImpl> item;
  // Any extension but "j" leads to a JML item, including none at all.
  if (isDatabaseName(fileName)) {
    item = new DatabaseFileItem(*this, fileName, readOnly);
  } else {
    item = new JmlFileItem(*this, fileName, readOnly);
  }
  // Connected before the item opens, so that progress during the opening already reaches the
  // handler's listeners.
  connect(item.get(), &FileItem::updateProgress, this, &FileHandler::updateProgress);
  connect(item.get(), &FileItem::fileOpStarted, this, &FileHandler::fileOpStarted);
  connect(item.get(), &FileItem::fileOpCompleted, this, &FileHandler::fileOpCompleted);
  // The started and completed signals come in a pair for a failed opening too. In both, the item
  // is not in the list yet, so itemCount() does not count it.
  emit fileOpStarted(FileOpen, item.get());
  const bool opened = item->open();
  emit fileOpCompleted(FileOpen, item.get());
  if (!opened) return {};
  // Listed before the tool's signal, so its receivers can find the item by its database.
  items_.push_back(item);
  if (JData* data = getJData()) emit data->jFileOpenCompleted();
  return FileItem::REF(item.get());
}

}  // namespace JEditor
