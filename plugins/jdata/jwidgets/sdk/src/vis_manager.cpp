#include "jejwidgets/vis_manager.h"

#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"

namespace JEditor {

VisManager::VisManager() = default;
VisManager::~VisManager() = default;

Utils::Ref<VisManager> VisManager::find() {
  Manager* manager = Manager::instance();
  Utils::Ref<PluginManager> plugins = manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
  if (!plugins) return {};
  Utils::Ref<Tool> tool = plugins->tool(QString::fromUtf8(kToolKey));
  return Utils::Ref<VisManager>(dynamic_cast<VisManager*>(tool.get()));
}

}  // namespace JEditor
