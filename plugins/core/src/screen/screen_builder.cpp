#include "screen/screen_builder.h"

#include "jemanager/plugin_tool.h"
#include "screen/screen_impl.h"

namespace JEditor {

ScreenInfo::ScreenInfo() : PluginToolInfo(Screen::kToolKey, 1020000, "3D camera display") {}

// The information is made after the builder: the builder names itself without it.
ScreenBuilder::ScreenBuilder() {
  registerWithEditor(this);
}

QString ScreenBuilder::name() { return QString::fromUtf8(Screen::kToolKey); }

ToolInfo* ScreenBuilder::info() { return &screenInfo(); }

Utils::Ref<Tool> ScreenBuilder::create() { return Utils::Ref<Tool>(new ScreenImpl); }

}  // namespace JEditor
