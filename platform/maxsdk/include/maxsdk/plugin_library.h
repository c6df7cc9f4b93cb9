// A plug-in library loaded by path, with the four functions through which the host finds its classes.
#pragma once

#include <memory>
#include <string>

#include "hostcommon/module_file.h"
#include "maxsdk/class_desc.h"
#include "maxsdk/export.h"
#include "maxsdk/win32.h"

namespace MaxHost {

class MAXSDK_API PluginLibrary {
 public:
  // The library, or null with the reason in `error`: it cannot be loaded, or an entry point is missing.
  static std::unique_ptr<PluginLibrary> load(const std::string& path, std::string& error);
  // Unloads the library.
  ~PluginLibrary() = default;
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  int numberClasses() const { return numberClasses_(); }
  ClassDesc* classDesc(int i) const { return classDesc_(i); }
  const char* description() const { return description_(); }
  unsigned long version() const { return version_(); }
  HINSTANCE instance() const { return static_cast<HINSTANCE>(module_->handle()); }
  // An exported symbol of the library, or null.
  void* symbol(const char* name) const { return module_->symbol(name); }

 private:
  PluginLibrary() = default;

  std::unique_ptr<HostCommon::ModuleFile> module_;
  LibNumberClassesFunction numberClasses_ = nullptr;
  LibClassDescFunction classDesc_ = nullptr;
  LibDescriptionFunction description_ = nullptr;
  LibVersionFunction version_ = nullptr;
};

}  // namespace MaxHost
