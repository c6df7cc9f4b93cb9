// The File menu's export and import of the application preferences: one block "vesk/manager/appprefs" of a
// settings file, holding a nested bag per application page keyed by the page's path.
#pragma once

#include "jemanager/file_exporter.h"
#include "jemanager/settings_file.h"

namespace JEditor {

class FileManager;
class PluginManager;
class PrefsManager;

constexpr const char kAppPrefsKey[] = "vesk/manager/appprefs";

class JEMANAGER_API AppPrefsExporter : public FileExporter {
  Q_OBJECT

 public:
  static AppPrefsExporter& instance();
  QString name() override;
  QString title() override;
  // Writes the settings as the configuration store holds them; a file that cannot be written is told to the
  // user, the file on disk left as it was.
  void doExport() override;
  void exportTo(PluginManager& plugins, FileManager& files);
};

class JEMANAGER_API AppPrefsImporter : public FileImporter, public SettingsReader {
  Q_OBJECT

 public:
  static AppPrefsImporter& instance();
  QString name() override;
  QString title() override;
  void doImport() override;
  void importFrom(PluginManager& plugins, FileManager& files, PrefsManager* prefs);
  // Each entry goes to the application page of its path; entries of absent pages are skipped. Then saves.
  void readSettings(const char* key, const Utils::Ref<PropertyBag>& bag) override;

 private:
  // Set while an import reads its file.
  PluginManager* plugins_ = nullptr;
  PrefsManager* prefs_ = nullptr;
};

}  // namespace JEditor
