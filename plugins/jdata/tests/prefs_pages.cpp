/*
 * Looks up a preferences page's builder through the running editor's plug-in manager, by type key
 * and path. The two public functions share one lookup and differ only in the key, application or
 * project.
 */
#include "prefs_pages.h"

#include "jemanager/builder.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/service_keys.h"

namespace JDataTest {
namespace {

JEditor::Builder* prefsBuilder(const char* type, const char* path) {
  return JEditor::Manager::instance()->pluginManager()->findBuilder(QString::fromUtf8(type), QString::fromUtf8(path));
}

}  // namespace

JEditor::Builder* appPrefsBuilder(const char* path) { return prefsBuilder(JEditor::TypeKey::kAppPrefsPage, path); }

JEditor::Builder* projectPrefsBuilder(const char* path) {
  return prefsBuilder(JEditor::TypeKey::kProjPrefsPage, path);
}

}  // namespace JDataTest
