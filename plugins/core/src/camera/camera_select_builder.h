// How the camera selection is filed: its tool information (key "vesk/core/cameraselect", version 1040000)
// and its builder, a static object that registers itself as the plug-in loads and makes the tool at start-up.
#pragma once

#include "jemanager/plugin_tool.h"

namespace JEditor {

class CameraSelectInfo : public PluginToolInfo {
 public:
  CameraSelectInfo();
};

class CameraSelectBuilder : public ToolBuilder {
 public:
  CameraSelectBuilder();

  QString name() override;
  ToolInfo* info() override;
  Utils::Ref<Tool> create() override;
};

// The plug-in's one instance, made after the builder.
CameraSelectInfo& cameraSelectInfo();

}  // namespace JEditor
