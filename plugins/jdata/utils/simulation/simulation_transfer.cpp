/*
 * Carries the simulators between the project and a settings file. Each direction asks for the file
 * first and gives up quietly when none is open; the data handler then does the packing or
 * unpacking of the single block, whose key also serves as the name of both tools. Export reports a
 * failed save to the user.
 */
#include "simulation/simulation_transfer.h"

#include "jejwidgets/lookups.h"
#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/prompter.h"
#include "jeplugcore/tree.h"
#include "simulation/sim_data_handler.h"
#include "simulation/sim_support.h"

namespace JEditor {

SimulationExporter::SimulationExporter() { registerWithEditor(this); }

QString SimulationExporter::name() { return QString::fromLatin1(SimDataHandler::kBlockName); }

QString SimulationExporter::title() { return QStringLiteral("Simulators"); }

void SimulationExporter::doExport() {
  const Utils::Ref<SettingsFile> file = openSettings(true);
  if (!file || !file->isOpen()) return;
  file->write(SimDataHandler::kBlockName, SimDataHandler::instance()->write());
  // Writing the block only fills the settings object; the result of saving decides whether the
  // user sees a message.
  if (file->save()) return;
  Prompter::Message message;
  message.kind = Prompter::Kind::Critical;
  message.caption = QStringLiteral("Can't export simulators");
  message.text = QStringLiteral("The settings file '%1' could not be written.").arg(file->fileName());
  Prompter::current().message(message);
}

SimulationImporter::SimulationImporter() { registerWithEditor(this); }

QString SimulationImporter::name() { return QString::fromLatin1(SimDataHandler::kBlockName); }

QString SimulationImporter::title() { return QStringLiteral("Simulators"); }

void SimulationImporter::doImport() {
  const Utils::Ref<SettingsFile> file = openSettings(false);
  if (!file || !file->isOpen()) {
    refreshTree();
    return;
  }
  // The reader has to be registered before the file is read, since the block arrives through
  // readSettings during readAll.
  file->registerReader(SimDataHandler::kBlockName, this);
  file->readAll();
  // The simulators read belong to the project now, which is saved with them; this also refreshes the tree.
  SimDataHandler::instance()->onSimChanged();
}

void SimulationImporter::readSettings(const char*, const Utils::Ref<PropertyBag>& bag) {
  SimDataHandler::instance()->read(bag);
}

}  // namespace JEditor
