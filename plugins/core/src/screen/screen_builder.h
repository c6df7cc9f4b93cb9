// How the screen tool is filed: its information (key "vesk/core/screen") and its builder, a static object of
// the plug-in that registers itself with the plug-in manager as the plug-in loads and makes the tool.
#pragma once

#include "jemanager/plugin_tool.h"

namespace JEditor {

class ScreenInfo : public PluginToolInfo {
 public:
  ScreenInfo();
};

// The plug-in's one ScreenInfo.
ScreenInfo& screenInfo();

class ScreenBuilder : public ToolBuilder {
 public:
  ScreenBuilder();

  QString name() override;
  ToolInfo* info() override;
  Utils::Ref<Tool> create() override;
};

}  // namespace JEditor
