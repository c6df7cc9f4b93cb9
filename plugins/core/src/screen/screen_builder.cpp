#include "screen/screen_builder.h"

#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "screen/screen_impl.h"

namespace JEditor {

ScreenInfo::ScreenInfo() : CoreToolInfo(Screen::kToolKey, 1020000, "3D camera display") {}

// The information is made after the builder: the builder names itself without it.
ScreenBuilder::ScreenBuilder() {
  if (Manager* manager = Manager::instance()) {
    if (Utils::Ref<PluginManager> plugins = manager->pluginManager()) plugins->registerBuilder(this);
  }
}

QString ScreenBuilder::name() { return QString::fromUtf8(Screen::kToolKey); }

ToolInfo* ScreenBuilder::info() { return &screenInfo(); }

Utils::Ref<Tool> ScreenBuilder::create() { return Utils::Ref<Tool>(new ScreenImpl); }

}  // namespace JEditor
