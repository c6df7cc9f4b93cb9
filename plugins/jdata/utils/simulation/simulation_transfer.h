// The simulators moved through settings files (".jes"): the File menu's Export writes the project's
// simulators as the block "vesk/core/jdata/simulations" of a file the user names; Import adds those of a
// file's block to the project's.
#pragma once

#include "jemanager/file_exporter.h"
#include "jemanager/settings_file.h"

namespace JEditor {

class SimulationExporter : public FileExporter {
  Q_OBJECT

 public:
  SimulationExporter();
  QString name() override;
  QString title() override;

 public slots:
  void doExport() override;
};

class SimulationImporter : public FileImporter, public SettingsReader {
  Q_OBJECT

 public:
  SimulationImporter();
  QString name() override;
  QString title() override;
  void readSettings(const char* key, const Utils::Ref<PropertyBag>& bag) override;

 public slots:
  void doImport() override;
};

}  // namespace JEditor
