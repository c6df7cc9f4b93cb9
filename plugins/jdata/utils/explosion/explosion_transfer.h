// The explosions moved through settings files (".jes"): the File menu's Export writes the project's
// explosions as the block "vesk/core/jdata/explosions" of a file the user names; Import adds those of a
// file's block to the project's.
#pragma once

#include "jemanager/file_exporter.h"
#include "jemanager/settings_file.h"

namespace JEditor {

class ExplosionExporter : public FileExporter {
  Q_OBJECT

 public:
  ExplosionExporter();
  QString name() override;
  QString title() override;

 public slots:
  void doExport() override;
};

class ExplosionImporter : public FileImporter, public SettingsReader {
  Q_OBJECT

 public:
  ExplosionImporter();
  QString name() override;
  QString title() override;
  void readSettings(const char* key, const Utils::Ref<PropertyBag>& bag) override;

 public slots:
  void doImport() override;
};

}  // namespace JEditor
