#include "maxsdk/plugin_library.h"

#include "jsys/library.h"

namespace MaxHost {
namespace {

template <typename Function>
bool find(JIF_Library library, const char* name, Function& function, std::string& error) {
  void* address = nullptr;
  if (JIF_GetExternalFunction(library, name, &address) != 0 || !address) {
    error = std::string("the plug-in has no entry point '") + name + "'";
    return false;
  }
  function = reinterpret_cast<Function>(address);
  return true;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string& error) {
  // A name without a folder is the current folder's file, never one found along a search path.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  JIF_Library library = nullptr;
  if (JIF_ImportExternalFile(file.c_str(), &library) != 0) {
    error = JIF_ImportError();
    return nullptr;
  }
  std::unique_ptr<PluginLibrary> plugin(new PluginLibrary);
  plugin->instance_ = static_cast<HINSTANCE>(library);
  if (!find(library, "LibNumberClasses", plugin->numberClasses_, error) ||
      !find(library, "LibClassDesc", plugin->classDesc_, error) ||
      !find(library, "LibDescription", plugin->description_, error) ||
      !find(library, "LibVersion", plugin->version_, error)) {
    return nullptr;
  }
  return plugin;
}

PluginLibrary::~PluginLibrary() { JIF_UnloadExternal(instance_); }

void* PluginLibrary::symbol(const char* name) const {
  void* address = nullptr;
  JIF_GetExternalFunction(instance_, name, &address);
  return address;
}

}  // namespace MaxHost
