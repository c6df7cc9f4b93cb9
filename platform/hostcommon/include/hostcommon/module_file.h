// A library of plug-in code loaded by its path (a name without a folder is the current folder's file, never one
// found along a search path), its exported symbols by name, and its unloading when it goes.
#pragma once

#include <memory>
#include <string>

#include "hostcommon/export.h"

namespace HostCommon {

class HOSTCOMMON_API ModuleFile {
 public:
  // The module, or null with the loader's reason in `error`.
  static std::unique_ptr<ModuleFile> load(const std::string& path, std::string& error);
  ~ModuleFile();
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  // The exported symbol, or null.
  void* symbol(const char* name) const;
  // The exported function; false, with "the plug-in has no entry point '<name>'" in `error`, when it has none.
  template <typename Function>
  bool entryPoint(const char* name, Function& function, std::string& error) const {
    void* address = symbol(name);
    if (!address) {
      error = std::string("the plug-in has no entry point '") + name + "'";
      return false;
    }
    function = reinterpret_cast<Function>(address);
    return true;
  }
  // The system's handle of the loaded library.
  void* handle() const { return library_; }

 private:
  explicit ModuleFile(void* library) : library_(library) {}

  void* library_;
};

}  // namespace HostCommon
