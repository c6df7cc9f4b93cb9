// A plug-in module loaded by path, with the entry points through which the API starts and stops it:
// initializePlugin and uninitializePlugin, each given the plug-in's object, and the API version it was built
// for (the text MApiVersion).
#pragma once

#include <memory>
#include <string>

#include "mayaapi/MObject.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/export.h"

class MPxFileTranslator;

namespace MayaHost {

class MAYAAPI_API PluginModule {
 public:
  // The module, or null with the reason in `error`: it cannot be loaded, or an entry point is missing.
  static std::unique_ptr<PluginModule> load(const std::string& path, std::string& error);
  // Unloads the module, uninitializing it first when it was initialized.
  ~PluginModule();
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  MStatus initialize();
  MStatus uninitialize();
  // The module's MApiVersion, or null when it has none.
  const char* apiVersion() const { return apiVersion_; }
  MObject object() const;

 private:
  typedef MStatus (*EntryPoint)(MObject);
  struct Impl;

  PluginModule();

  std::unique_ptr<Impl> impl_;
  EntryPoint initialize_ = nullptr;
  EntryPoint uninitialize_ = nullptr;
  const char* apiVersion_ = nullptr;
  bool initialized_ = false;
};

// A file translator as a plug-in registered it.
struct TranslatorRegistration {
  std::string name;
  std::string pixmap;
  MPxFileTranslator* (*creator)() = nullptr;
  std::string optionsScript;
  std::string defaultOptions;
  bool requiresFullMel = false;
  MObject plugin;
};

// The registered translator of that name, or null.
MAYAAPI_API const TranslatorRegistration* findTranslator(const std::string& name);

}  // namespace MayaHost
