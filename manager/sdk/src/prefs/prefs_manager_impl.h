// The preferences manager: the project pages (one item per project page builder, in registry order) and the
// orphan blocks of pages no loaded builder has, the applying flag that keeps OK from saving once per page, and
// whether a project is open, which decides if the dialog shows the project pages.
#pragma once

#include <QtCore/QList>

#include "jemanager/prefs_manager.h"
#include "jemanager/prefs_page.h"

class QMenu;

namespace JEditor {

class FileManager;
class PluginManager;
class PrefsDlgImpl;

// The data of one project page: its builder's, or, without a builder, the bag kept as it came.
class ProjPrefsItem : public Utils::Object {
 public:
  ProjPrefsItem(const QString& name, PrefsPageBuilder* builder, const Utils::Ref<PropertyBag>& bag);
  const QString& name() const { return name_; }
  void setData(const Utils::Ref<PropertyBag>& bag);
  Utils::Ref<PropertyBag> data();

 private:
  QString name_;
  PrefsPageBuilder* builder_;
  Utils::Ref<PropertyBag> bag_;
};

class JEMANAGER_API PrefsManagerImpl : public PrefsManager {
  Q_OBJECT

 public:
  // Connects to the project's phases (when a file manager is given) and to every page builder, and loads the
  // application pages' settings from the configuration store.
  PrefsManagerImpl(PluginManager& plugins, FileManager* files);
  ~PrefsManagerImpl() override;

  void setPageData(const QString& name, const Utils::Ref<PropertyBag>& bag) override;
  unsigned int pageCount() override;
  QString pageName(unsigned int i) override;
  Utils::Ref<PropertyBag> pageData(unsigned int i) override;
  void showPrefs(bool projSpecific, const char* pageID) override;
  void showPrefs() override;
  void saveAppPrefs() override;

  // The Tools menu's entry "Preferences", appended after the menu's anchor.
  void addToolsMenuItems(QMenu* tools);
  // The dialog on show, null when none: for tests driving it.
  PrefsDlgImpl* dialog() const { return dialog_; }

 private slots:
  void onProjectOpenStarted();
  void onProjectOpenCompleted();
  void onProjectCloseStarted();
  void onAppPrefsChanged();

 private:
  QList<PrefsPageBuilder*> pageBuilders(const char* type);

  PluginManager& plugins_;
  QList<Utils::Ref<ProjPrefsItem>> projPages_;
  QList<Utils::Ref<ProjPrefsItem>> orphans_;
  bool applying_ = false;
  bool projectOpen_ = false;
  PrefsDlgImpl* dialog_ = nullptr;
};

}  // namespace JEditor
