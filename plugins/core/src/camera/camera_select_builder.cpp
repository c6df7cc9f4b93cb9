/*
 * Registers the camera selection with the editor as the builder is constructed, and makes each
 * tool with the one shared information object, whose key is also the builder's name.
 */
#include "camera/camera_select_builder.h"

#include "camera/camera_select_impl.h"
#include "jemanager/plugin_tool.h"

namespace JEditor {

CameraSelectInfo::CameraSelectInfo() : PluginToolInfo(CameraSelect::kToolKey, 1040000, "Camera selection tool") {}

CameraSelectBuilder::CameraSelectBuilder() {
  registerWithEditor(this);
}

QString CameraSelectBuilder::name() { return QString::fromUtf8(CameraSelect::kToolKey); }

ToolInfo* CameraSelectBuilder::info() { return &cameraSelectInfo(); }

Utils::Ref<Tool> CameraSelectBuilder::create() { return CameraSelectImpl::create(cameraSelectInfo()); }

}  // namespace JEditor
