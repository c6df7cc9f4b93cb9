// The settings file over an XML document: root "JEditorSettings" with one "Data" element per block, whose
// "type" is the block's key and whose children are the bag's Property elements. A file of write mode reaches
// the disk when it is released; its document is then written into a new file that replaces the old one only
// when complete.
#pragma once

#include <QtCore/QString>

#include <map>
#include <string>

#include "jemanager/settings_file.h"
#include "jserverhelpers/xml_document.h"

namespace JEditor {

class JEMANAGER_API SettingsFileImpl : public SettingsFile {
 public:
  SettingsFileImpl(bool forWrite, const QString& path);
  ~SettingsFileImpl() override;
  SettingsFileImpl(const SettingsFileImpl&) = delete;
  SettingsFileImpl& operator=(const SettingsFileImpl&) = delete;

  void registerReader(const char* key, SettingsReader* reader) override;
  void readAll() override;
  void write(const char* key, const Utils::Ref<PropertyBag>& bag) override;
  bool isOpen() override { return open_; }
  QString fileName() override { return path_; }
  bool save() override;

 private:
  void openForWrite();
  void openForRead();

  std::map<std::string, SettingsReader*> readers_;
  QString path_;
  QByteArray systemPath_;
  bool forWrite_;
  bool open_ = false;
  bool pending_ = false;
  XmlWrap::XmlDocument document_;
  XmlWrap::XmlNode root_;
};

}  // namespace JEditor
