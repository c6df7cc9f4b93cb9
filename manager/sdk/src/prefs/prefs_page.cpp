/*
 * Supplies the out-of-line constructors and destructors of the preferences page, builder and
 * manager base classes, and lets the application and project builder kinds each report the type
 * key by which builders are looked up.
 */
#include "jemanager/prefs_manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/service_keys.h"

namespace JEditor {

PrefsPage::~PrefsPage() = default;

PrefsPageBuilder::PrefsPageBuilder() = default;
PrefsPageBuilder::~PrefsPageBuilder() = default;

AppPrefsPageBuilder::AppPrefsPageBuilder() = default;
AppPrefsPageBuilder::~AppPrefsPageBuilder() = default;
QString AppPrefsPageBuilder::type() { return QString::fromUtf8(TypeKey::kAppPrefsPage); }

ProjPrefsPageBuilder::ProjPrefsPageBuilder() = default;
ProjPrefsPageBuilder::~ProjPrefsPageBuilder() = default;
QString ProjPrefsPageBuilder::type() { return QString::fromUtf8(TypeKey::kProjPrefsPage); }

PrefsManager::PrefsManager() = default;
PrefsManager::~PrefsManager() = default;

}  // namespace JEditor
