/*
 * Reads and writes blocks of settings as XML, each block a property bag under a string key. A file
 * opened for writing starts as an empty document, collects blocks through write() and is stored by
 * save() or at the latest by the destructor. A file opened for reading is parsed in the
 * constructor; readers are registered next, and readAll() then hands each block to the reader of
 * its key. Both ways of opening report success only through the open flag.
 */
#include "settings_file_impl.h"

#include "jemanager/property_bag_xml.h"
#include "log_category.h"
#include "xml_support.h"

namespace JEditor {

namespace {

constexpr const char kRootName[] = "JEditorSettings";
constexpr const char kData[] = "Data";
constexpr const char kType[] = "type";

}  // namespace

SettingsReader::~SettingsReader() = default;
SettingsFile::~SettingsFile() = default;

SettingsFileImpl::SettingsFileImpl(bool forWrite, const QString& path)
    : path_(path), systemPath_(path.toUtf8().replace('\\', '/')), forWrite_(forWrite) {
  if (forWrite_) {
    openForWrite();
  } else {
    openForRead();
  }
}

SettingsFileImpl::~SettingsFileImpl() {
  // The last chance to store a writer's blocks; it has to come before the document's content is
  // released, because save() writes from that content.
  if (forWrite_ && pending_) save();
  document_.deleteContent();
}

void SettingsFileImpl::openForWrite() {
  document_ = XmlWrap::XmlDocument::create();
  if (!document_.valid()) {
    JEMANAGER_ERROR("Couldn't create settings document '%s'", path_.toUtf8().constData());
    return;
  }
  // Pending from the start, so a file that never receives a block is still written on release.
  pending_ = true;
  root_ = document_.createDocNode(kRootName, nullptr);
  if (!root_.valid()) {
    JEMANAGER_ERROR("Couldn't create JEditorSettings doc node in settings document '%s'", path_.toUtf8().constData());
    return;
  }
  open_ = true;
}

void SettingsFileImpl::openForRead() {
  document_ = XmlWrap::XmlDocument::createFromFile(systemPath_.constData());
  if (!document_.valid()) {
    JEMANAGER_ERROR("Couldn't read settings file '%s'", path_.toUtf8().constData());
    return;
  }
  root_ = document_.docRoot();
  if (!root_.valid()) {
    JEMANAGER_ERROR("No document node in settings file '%s'", path_.toUtf8().constData());
    return;
  }
  const Utils::String name = root_.getName();
  if (!isElement(root_, kRootName)) {
    JEMANAGER_ERROR("Document node name '%s' doesn't match 'JEditorSettings'", static_cast<const char*>(name));
    return;
  }
  open_ = true;
}

bool SettingsFileImpl::save() {
  if (!forWrite_ || !document_.valid()) return false;
  // Cleared before the attempt, so a failed save is not repeated by the destructor; a later
  // write() sets it again.
  pending_ = false;
  if (document_.writeToFile(systemPath_.constData(), true) != -1) return true;
  JEMANAGER_ERROR("Failed to write to settings file '%s'", path_.toUtf8().constData());
  return false;
}

void SettingsFileImpl::registerReader(const char* key, SettingsReader* reader) {
  // The pointer is kept without ownership, so the reader must live until readAll() is done. A
  // second reader for the same key replaces the first.
  if (key && reader) readers_[key] = reader;
}

void SettingsFileImpl::readAll() {
  if (!open_) return;
  for (XmlWrap::XmlNodeIterator children(root_); children.current().valid(); children.next()) {
    const XmlWrap::XmlNode child = children.current();
    Utils::String type;
    if (!isElement(child, kData) || !child.getAttr(kType, type)) continue;
    const Utils::Ref<PropertyBag> bag = readPropertyBag(child);
    const auto reader = readers_.find(static_cast<const char*>(type));
    if (reader == readers_.end()) {
      JEMANAGER_LOG(Debug, -1, "No Reader registered for key '%s', file '%s'", static_cast<const char*>(type),
                    path_.toUtf8().constData());
      continue;
    }
    reader->second->readSettings(static_cast<const char*>(type), bag);
  }
}

void SettingsFileImpl::write(const char* key, const Utils::Ref<PropertyBag>& bag) {
  // On a file that failed to open, blocks are dropped silently.
  if (!open_ || !key || !bag) return;
  XmlWrap::XmlNode data = root_.addElement(kData);
  data.addAttr(kType, xmlText(QString::fromUtf8(key)).constData());
  writePropertyBag(data, bag);
  pending_ = true;
}

}  // namespace JEditor
