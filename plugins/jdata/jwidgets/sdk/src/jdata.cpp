#include "jejwidgets/jdata.h"

#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"

namespace JEditor {

JData::JData() = default;
JData::~JData() = default;

Utils::Ref<JData> JData::find() {
  Manager* manager = Manager::instance();
  Utils::Ref<PluginManager> plugins = manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
  if (!plugins) return {};
  Utils::Ref<Tool> tool = plugins->tool(QString::fromUtf8(kToolKey));
  return Utils::Ref<JData>(dynamic_cast<JData*>(tool.get()));
}

}  // namespace JEditor
