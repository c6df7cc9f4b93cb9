/*
 * Ties a library loaded through the jsys calls to the lifetime of a ModuleFile, whose destructor
 * unloads it; symbols must not be used after that.
 */
#include "hostcommon/module_file.h"

#include "jsys/library.h"

namespace HostCommon {

std::unique_ptr<ModuleFile> ModuleFile::load(const std::string& path, std::string& error) {
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  JIF_Library library = nullptr;
  if (JIF_ImportExternalFile(file.c_str(), &library) != 0) {
    error = JIF_ImportError();
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<ModuleFile>(new ModuleFile(library));
}

ModuleFile::~ModuleFile() { JIF_UnloadExternal(library_); }

void* ModuleFile::symbol(const char* name) const {
  void* address = nullptr;
  if (JIF_GetExternalFunction(library_, name, &address) != 0) return nullptr;
  return address;
}

}  // namespace HostCommon
