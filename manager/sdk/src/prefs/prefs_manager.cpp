/*
 * Connects the page builders with the configuration store, the open project and the preferences
 * dialog. Application pages are read from the store at construction and saved back after a change
 * or after the dialog closes. Project pages are wrapped in items that the project's reading and
 * writing reach by name or index; data whose page has no builder is kept as an orphan so that it
 * is not lost. File manager signals reset the project data when an open starts and decide whether
 * the dialog offers project pages.
 */
#include <QtWidgets/QMenu>

#include "jemanager/file_manager.h"
#include "jemanager/help_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/prompter.h"
#include "jemanager/service_keys.h"
#include "prefs_dlg_impl.h"
#include "prefs_manager_impl.h"
#include "prefs_store.h"

namespace JEditor {

ProjPrefsItem::ProjPrefsItem(const QString& name, PrefsPageBuilder* builder, const Utils::Ref<PropertyBag>& bag)
    : name_(name), builder_(builder), bag_(bag) {}

// With a builder the data lives in the builder and bag_ is not used; without one the bag itself is
// kept and handed back unchanged by data.
void ProjPrefsItem::setData(const Utils::Ref<PropertyBag>& bag) {
  if (builder_) {
    builder_->read(bag);
  } else {
    bag_ = bag;
  }
}

Utils::Ref<PropertyBag> ProjPrefsItem::data() { return builder_ ? builder_->write() : bag_; }

PrefsManagerImpl::PrefsManagerImpl(PluginManager& plugins, FileManager* files) : plugins_(plugins) {
  // Without a file manager there are no project signals, so projectOpen_ is not switched by these
  // slots.
  if (files) {
    connect(files, &FileManager::openStarted, this, &PrefsManagerImpl::onProjectOpenStarted);
    connect(files, &FileManager::openCompleted, this, &PrefsManagerImpl::onProjectOpenCompleted);
    connect(files, &FileManager::closeStarted, this, &PrefsManagerImpl::onProjectCloseStarted);
    connect(this, &PrefsManager::projPrefsChanged, files, &FileManager::setProjectChanged);
  }
  for (PrefsPageBuilder* builder : pageBuilders(TypeKey::kProjPrefsPage)) {
    connect(builder, &PrefsPageBuilder::changed, this, &PrefsManager::projPrefsChanged);
    projPages_.push_back(Utils::Ref<ProjPrefsItem>(new ProjPrefsItem(builder->name(), builder, {})));
  }
  for (PrefsPageBuilder* builder : pageBuilders(TypeKey::kAppPrefsPage)) {
    connect(builder, &PrefsPageBuilder::changed, this, &PrefsManagerImpl::onAppPrefsChanged);
    // The signal is already connected, so a builder must not emit changed from read: that would
    // save every application page while later ones have yet to read their stored values.
    builder->read(readBagFromStore(appPrefsPrefix(builder->name())));
  }
}

PrefsManagerImpl::~PrefsManagerImpl() = default;

QList<PrefsPageBuilder*> PrefsManagerImpl::pageBuilders(const char* type) {
  QList<PrefsPageBuilder*> pages;
  const Utils::Vector<Builder*> all = plugins_.builders(QString::fromUtf8(type));
  for (uint32_t i = 0; i < all.count(); ++i) {
    // Builders registered under the type that are not page builders are left out.
    if (auto* page = dynamic_cast<PrefsPageBuilder*>(all[i])) pages.push_back(page);
  }
  return pages;
}

void PrefsManagerImpl::setPageData(const QString& name, const Utils::Ref<PropertyBag>& bag) {
  for (const Utils::Ref<ProjPrefsItem>& item : projPages_) {
    if (item->name() == name) {
      item->setData(bag);
      return;
    }
  }
  // No builder goes by this name, for instance because its plugin is absent, so the bag is held
  // for pageData to return later.
  orphans_.push_back(Utils::Ref<ProjPrefsItem>(new ProjPrefsItem(name, nullptr, bag)));
}

unsigned int PrefsManagerImpl::pageCount() { return static_cast<unsigned int>(projPages_.size() + orphans_.size()); }

QString PrefsManagerImpl::pageName(unsigned int i) {
  if (i < static_cast<unsigned int>(projPages_.size())) return projPages_[i]->name();
  // Indices run through the built pages first and then the orphans. With three built pages, index
  // 4 becomes orphan 1. The subtraction cannot wrap, since smaller indices have already returned.
  // pageData must keep the same order so that name and data match.
  i -= static_cast<unsigned int>(projPages_.size());
  return i < static_cast<unsigned int>(orphans_.size()) ? orphans_[i]->name() : QString();
}

Utils::Ref<PropertyBag> PrefsManagerImpl::pageData(unsigned int i) {
  if (i < static_cast<unsigned int>(projPages_.size())) return projPages_[i]->data();
  i -= static_cast<unsigned int>(projPages_.size());
  return i < static_cast<unsigned int>(orphans_.size()) ? orphans_[i]->data() : Utils::Ref<PropertyBag>();
}

void PrefsManagerImpl::showPrefs() { showPrefs(false, nullptr); }

void PrefsManagerImpl::showPrefs(bool projSpecific, const char* pageID) {
  auto* dialog = new PrefsDlgImpl(nullptr);
  dialog_ = dialog;
  connect(dialog, &PrefsDlgImpl::displayHelp, dialog, [](const QString& helpFile) {
    Manager* manager = Manager::instance();
    if (const Utils::Ref<HelpManager> help = manager ? manager->helpManager() : Utils::Ref<HelpManager>()) {
      help->displayHelp(helpFile.toUtf8().constData());
    }
  });
  for (PrefsPageBuilder* builder : pageBuilders(TypeKey::kAppPrefsPage)) {
    dialog->addPage(QStringLiteral("Not Project-specific"), *builder, false);
  }
  // Project pages are offered only between the completed opening of a project and the start of its
  // closing.
  if (projectOpen_) {
    for (PrefsPageBuilder* builder : pageBuilders(TypeKey::kProjPrefsPage)) {
      dialog->addPage(QStringLiteral("Project-specific"), *builder, true);
    }
  }
  // The page can be chosen only after the pages have been added, because setPage looks it up among
  // them.
  if (pageID) dialog->setPage(projSpecific, pageID);
  if (Prompter::current().runForm(*dialog) == QDialog::Accepted) {
    // Several setters may each emit changed during apply. The flag holds back a save for each of
    // them, and the one save at the end covers them all.
    applying_ = true;
    dialog->apply();
    applying_ = false;
  }
  dialog_ = nullptr;
  delete dialog;
  // Runs after a cancel too. The dialog's own Apply button may have changed builders before that,
  // and those changes stay in force.
  saveAppPrefs();
}

void PrefsManagerImpl::saveAppPrefs() {
  for (PrefsPageBuilder* builder : pageBuilders(TypeKey::kAppPrefsPage)) {
    const Utils::Ref<PropertyBag> bag = builder->write();
    // A builder that returns no bag leaves its stored settings untouched.
    if (bag) writeBagToStore(appPrefsPrefix(builder->name()), bag);
  }
}

void PrefsManagerImpl::addToolsMenuItems(QMenu* tools) {
  // showPrefs is overloaded, so the version without arguments has to be picked explicitly for the
  // menu action.
  tools->addAction(QStringLiteral("Preferences"), this, qOverload<>(&PrefsManagerImpl::showPrefs));
}

void PrefsManagerImpl::onProjectOpenStarted() {
  // Clears what the previous project left before the new one delivers its data. Built pages get a
  // null bag, which their builder must accept, as MonitorPref does by returning to its defaults.
  orphans_.clear();
  for (const Utils::Ref<ProjPrefsItem>& item : projPages_) item->setData({});
}

void PrefsManagerImpl::onProjectOpenCompleted() { projectOpen_ = true; }
void PrefsManagerImpl::onProjectCloseStarted() { projectOpen_ = false; }

void PrefsManagerImpl::onAppPrefsChanged() {
  // While the dialog's changes are being applied, showPrefs does the saving itself.
  if (applying_) return;
  saveAppPrefs();
  emit appPrefsChanged();
}

}  // namespace JEditor
