// The function set of a loaded plug-in: its vendor and versions, and the file translators it registers. The
// registry is the process's: a translator name is registered once.
#pragma once

#include "mayaapi/MObject.h"
#include "mayaapi/MStatus.h"
#include "mayaapi/MString.h"
#include "mayaapi/export.h"

class MPxFileTranslator;

class MAYAAPI_API MFnPlugin {
 public:
  typedef MPxFileTranslator* (*CreatorFunction)();

  MFnPlugin(const MObject& object, const char* vendor = "Unknown", const char* version = "Unknown",
            const char* requiredApiVersion = "Any", MStatus* status = nullptr);

  MString vendor() const { return vendor_; }
  MString version() const { return version_; }
  MString apiVersion() const { return apiVersion_; }
  // Fails for a name that is registered already.
  MStatus registerFileTranslator(const MString& name, const char* pixmapName, CreatorFunction creator,
                                 const char* optionsScriptName = nullptr, const char* defaultOptions = nullptr,
                                 bool requiresFullMel = false);
  // Fails for a name that this plug-in has not registered.
  MStatus deregisterFileTranslator(const MString& name);

 private:
  MObject plugin_;
  MString vendor_, version_, apiVersion_;
};
