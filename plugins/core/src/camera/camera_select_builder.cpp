#include "camera/camera_select_builder.h"

#include "camera/camera_select_impl.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"

namespace JEditor {

CameraSelectInfo::CameraSelectInfo() : CoreToolInfo(CameraSelect::kToolKey, 1040000, "Camera selection tool") {}

CameraSelectBuilder::CameraSelectBuilder() {
  if (Manager* manager = Manager::instance()) {
    if (Utils::Ref<PluginManager> plugins = manager->pluginManager()) plugins->registerBuilder(this);
  }
}

QString CameraSelectBuilder::name() { return QString::fromUtf8(CameraSelect::kToolKey); }

ToolInfo* CameraSelectBuilder::info() { return &cameraSelectInfo(); }

Utils::Ref<Tool> CameraSelectBuilder::create() { return CameraSelectImpl::create(cameraSelectInfo()); }

}  // namespace JEditor
