/*
 * Answers createPage() with an empty page reference for two preference builders.
 */
#include "j_app_pref.h"
#include "screen_app_pref.h"

namespace JEditor {

Utils::Ref<PrefsPage> JAppPref::createPage() { return {}; }

Utils::Ref<PrefsPage> ScreenAppPref::createPage() { return {}; }

}  // namespace JEditor
