/*
 * Loads a plug-in module and looks up the four functions the host needs from it, so a library that
 * load returns has them all.
 */
#include "maxsdk/plugin_library.h"

namespace MaxHost {

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string& error) {
  std::unique_ptr<HostCommon::ModuleFile> module = HostCommon::ModuleFile::load(path, error);
  if (!module) return nullptr;
  std::unique_ptr<PluginLibrary> plugin(new PluginLibrary);
  // The plugin owns the module now, so a failed lookup releases both.
  plugin->module_ = std::move(module);
  if (!plugin->module_->entryPoint("LibNumberClasses", plugin->numberClasses_, error) ||
      !plugin->module_->entryPoint("LibClassDesc", plugin->classDesc_, error) ||
      !plugin->module_->entryPoint("LibDescription", plugin->description_, error) ||
      !plugin->module_->entryPoint("LibVersion", plugin->version_, error)) {
    return nullptr;
  }
  return plugin;
}

}  // namespace MaxHost
