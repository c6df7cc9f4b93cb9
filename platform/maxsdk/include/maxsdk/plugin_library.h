// A plug-in library loaded by path, with the four functions through which the host finds its classes.
#pragma once

#include <memory>
#include <string>

#include "maxsdk/class_desc.h"
#include "maxsdk/export.h"
#include "maxsdk/win32.h"

namespace MaxHost {

class MAXSDK_API PluginLibrary {
 public:
  // The library, or null with the reason in `error`: it cannot be loaded, or an entry point is missing.
  static std::unique_ptr<PluginLibrary> load(const std::string& path, std::string& error);
  // Unloads the library.
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  int numberClasses() const { return numberClasses_(); }
  ClassDesc* classDesc(int i) const { return classDesc_(i); }
  const char* description() const { return description_(); }
  unsigned long version() const { return version_(); }
  HINSTANCE instance() const { return instance_; }
  // An exported symbol of the library, or null.
  void* symbol(const char* name) const;

 private:
  PluginLibrary() = default;

  HINSTANCE instance_ = nullptr;
  LibNumberClassesFunction numberClasses_ = nullptr;
  LibClassDescFunction classDesc_ = nullptr;
  LibDescriptionFunction description_ = nullptr;
  LibVersionFunction version_ = nullptr;
};

}  // namespace MaxHost
