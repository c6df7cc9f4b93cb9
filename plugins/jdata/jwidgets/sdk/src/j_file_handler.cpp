#include "jejwidgets/j_file_handler.h"

#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/service_keys.h"

namespace JEditor {

JFileHandler::JFileHandler() = default;
JFileHandler::~JFileHandler() = default;

JFileHandler* JFileHandler::find() {
  Manager* manager = Manager::instance();
  Utils::Ref<PluginManager> plugins = manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
  if (!plugins) return nullptr;
  Builder* builder = plugins->findBuilder(QString::fromUtf8(TypeKey::kFileHandler), QString::fromUtf8(kHandlerName));
  return dynamic_cast<JFileHandler*>(builder);
}

}  // namespace JEditor
