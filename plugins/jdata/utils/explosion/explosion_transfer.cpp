/*
 * Carries the project's explosions between ExplodeDataHandler and a settings file. Export writes
 * the handler's bag as one block and saves the file; import registers itself as the reader of the
 * same block, and readSettings() passes the bag on to the handler.
 */
#include "explosion/explosion_transfer.h"

#include "explosion/explode_data_handler.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/prompter.h"
#include "simulation/sim_support.h"

namespace JEditor {

ExplosionExporter::ExplosionExporter() { registerWithEditor(this); }

QString ExplosionExporter::name() { return QString::fromLatin1(ExplodeDataHandler::kBlockName); }

QString ExplosionExporter::title() { return QStringLiteral("Explosions"); }

void ExplosionExporter::doExport() {
  const Utils::Ref<SettingsFile> file = openSettings(true);
  if (!file || !file->isOpen()) return;
  file->write(ExplodeDataHandler::kBlockName, ExplodeDataHandler::instance()->write());
  // save() decides whether the export succeeded; write() before it is not checked, so a failure is
  // reported only from here.
  if (file->save()) return;
  Prompter::Message message;
  message.kind = Prompter::Kind::Critical;
  message.caption = QStringLiteral("Can't export explosions");
  message.text = QStringLiteral("The settings file '%1' could not be written.").arg(file->fileName());
  Prompter::current().message(message);
}

ExplosionImporter::ExplosionImporter() { registerWithEditor(this); }

QString ExplosionImporter::name() { return QString::fromLatin1(ExplodeDataHandler::kBlockName); }

QString ExplosionImporter::title() { return QStringLiteral("Explosions"); }

void ExplosionImporter::doImport() {
  const Utils::Ref<SettingsFile> file = openSettings(false);
  if (!file || !file->isOpen()) {
    refreshTree();
    return;
  }
  // Must come before readAll(), which can deliver the block only to a reader it already knows.
  file->registerReader(ExplodeDataHandler::kBlockName, this);
  file->readAll();
  // The explosions read belong to the project now, which is saved with them; this also refreshes the tree.
  ExplodeDataHandler::instance()->onExplosionChanged();
}

// The key is ignored because this reader is registered for a single block.
void ExplosionImporter::readSettings(const char*, const Utils::Ref<PropertyBag>& bag) {
  ExplodeDataHandler::instance()->read(bag);
}

}  // namespace JEditor
