/*
 * Moves the application preferences between the configuration store and a settings file chosen
 * through the file manager. Export collects one nested bag per application page from the store and
 * writes them together as a single block. Import works through a callback: it registers itself as
 * the reader of that block, and reading the file brings control back to readSettings, which hands
 * the nested bags to the page builders and then has the preferences manager save them. Both
 * directions find the pages through the plugin manager.
 */
#include "app_prefs_transfer.h"

#include "jemanager/file_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/prefs_manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/prompter.h"
#include "jemanager/service_keys.h"
#include "prefs_store.h"

namespace JEditor {

namespace {

const QString kTitle = QStringLiteral("Application Preferences");

const QString kPageType = QString::fromUtf8(TypeKey::kAppPrefsPage);

}  // namespace

AppPrefsExporter& AppPrefsExporter::instance() {
  static AppPrefsExporter* exporter = new AppPrefsExporter;
  return *exporter;
}

QString AppPrefsExporter::name() { return QString::fromUtf8(kAppPrefsKey); }
QString AppPrefsExporter::title() { return kTitle; }

void AppPrefsExporter::doExport() {
  Manager* manager = Manager::instance();
  if (manager && manager->fileManager()) exportTo(*manager->pluginManager(), *manager->fileManager());
}

void AppPrefsExporter::exportTo(PluginManager& plugins, FileManager& files) {
  const Utils::Ref<SettingsFile> file = files.openSettingsFile(true, QString());
  if (!file || !file->isOpen()) return;
  const Utils::Ref<PropertyBag> all = PropertyBag::create();
  const Utils::Vector<Builder*> pages = plugins.builders(kPageType);
  for (uint32_t i = 0; i < pages.count(); ++i) {
    // A page with nothing in the store gives a null bag and gets no entry, so the file does not
    // hold an empty bag in its place.
    const Utils::Ref<PropertyBag> stored = readBagFromStore(appPrefsPrefix(pages[i]->name()));
    if (stored) all->setBag(pages[i]->name().toUtf8().constData(), stored);
  }
  file->write(kAppPrefsKey, all);
  if (!file->save()) {
    Prompter::Message message;
    message.kind = Prompter::Kind::Critical;
    message.caption = QStringLiteral("Can't export preferences");
    message.text = QStringLiteral("The settings file '%1' could not be written.").arg(file->fileName());
    Prompter::current().message(message);
  }
}

AppPrefsImporter& AppPrefsImporter::instance() {
  static AppPrefsImporter* importer = new AppPrefsImporter;
  return *importer;
}

QString AppPrefsImporter::name() { return QString::fromUtf8(kAppPrefsKey); }
QString AppPrefsImporter::title() { return kTitle; }

void AppPrefsImporter::doImport() {
  Manager* manager = Manager::instance();
  if (manager && manager->fileManager()) {
    importFrom(*manager->pluginManager(), *manager->fileManager(), manager->prefsManager().get());
  }
}

void AppPrefsImporter::importFrom(PluginManager& plugins, FileManager& files, PrefsManager* prefs) {
  const Utils::Ref<SettingsFile> file = files.openSettingsFile(false, QString());
  if (!file || !file->isOpen()) return;
  // These pointers are borrowed for the length of readAll and must be set before it, because
  // readSettings does nothing while plugins_ is null. They are cleared afterwards so that no later
  // callback uses them.
  plugins_ = &plugins;
  prefs_ = prefs;
  file->registerReader(kAppPrefsKey, this);
  file->readAll();
  plugins_ = nullptr;
  prefs_ = nullptr;
}

void AppPrefsImporter::readSettings(const char*, const Utils::Ref<PropertyBag>& bag) {
  if (!plugins_ || !bag) return;
  for (Utils::Ref<PropertyBagIterator> at = bag->iterator(); at->valid(); at->next()) {
    // Plain values beside the nested bags belong to no page and are passed over.
    if (!at->item()->isBag()) continue;
    // The cast gives null both when no builder has this key and when the builder found is not a
    // page builder.
    if (auto* page = dynamic_cast<PrefsPageBuilder*>(plugins_->findBuilder(kPageType, at->key()))) {
      page->read(at->bag());
    }
  }
  // One save after the loop covers all the pages just read. A null prefs_ is allowed and leaves
  // the new values in the builders without saving them here.
  if (prefs_) prefs_->saveAppPrefs();
}

}  // namespace JEditor
