// The plug-in folders ("Core/Paths/Plugins"): the path "JEditor.Manager.PluginsPath", folders separated by
// ";", that the plug-in loader reads here at start-up. A change takes effect at the next start, as the user
// is told.
#pragma once

#include "jemanager/prefs_page.h"

namespace JEditor {

class JEMANAGER_API PluginPref : public AppPrefsPageBuilder {
  Q_OBJECT

 public:
  static PluginPref& instance();

  QString name() override;
  Utils::Ref<PrefsPage> createPage() override;
  void read(const Utils::Ref<PropertyBag>& bag) override;
  Utils::Ref<PropertyBag> write() override;

  const QString& pluginPath() const { return pluginPath_; }
  // Whether the key is in the store at all: without it the loader takes the program's folder.
  bool pathConfigured() const { return configured_; }
  // Takes the key from the configuration store again, as at construction.
  void load();

 public slots:
  void setPluginPath(const QString& value);

 private:
  PluginPref();

  QString pluginPath_;
  bool configured_ = false;
  bool loading_ = false;
};

}  // namespace JEditor
