/*
 * Holds the common base of the built-in pages and registers the library's own builders through one
 * static object. Creating the singletons there also runs the constructors of the help, plugin and
 * base J path builders, which read the configuration during static initialisation.
 */
#include "app_prefs_transfer.h"
#include "jemanager/base_j_pref.h"
#include "jemanager/help_pref.h"
#include "jemanager/monitor_pref.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/plugin_pref.h"
#include "jemanager/uipref.h"
#include "pref_widgets.h"

namespace JEditor {

BuiltInPage::BuiltInPage(QWidget* widget, const char* title, const char* helpFile)
    : widget_(widget), title_(QString::fromUtf8(title)), helpFile_(QString::fromUtf8(helpFile)) {}

BuiltInPage::~BuiltInPage() {
  // The QPointer is null once the widget has been destroyed elsewhere, and a widget with a parent
  // is left for that parent to delete.
  if (widget_ && !widget_->parent()) delete widget_;
}

namespace {

// The library's own builders, made and registered in this order when the library loads.
struct BuiltInRegistration {
  BuiltInRegistration() {
    PluginManager::addLinked(&AppPrefsExporter::instance());
    PluginManager::addLinked(&AppPrefsImporter::instance());
    PluginManager::addLinked(&UIPref::instance());
    PluginManager::addLinked(&MonitorPref::instance());
    PluginManager::addLinked(&HelpPref::instance());
    PluginManager::addLinked(&PluginPref::instance());
    PluginManager::addLinked(&BaseJPref::instance());
  }
};

const BuiltInRegistration registration;

}  // namespace

}  // namespace JEditor
