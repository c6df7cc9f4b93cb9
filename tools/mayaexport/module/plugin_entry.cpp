// The entry points through which Maya loads and unloads the exporter as a plug-in: the file translator
// "jclient".
#include "jclient_translator.h"
#include "maya_api.h"
#include "mayaapi/MFnPlugin.h"

// C linkage keeps the names unmangled, and default visibility exports them even from a build that
// hides its symbols, so Maya can look them up.
#define MAYA65TOJ_EXPORT extern "C" __attribute__((visibility("default")))

// A const array would otherwise be local to this file in C++; the extern in the macro makes it
// external.
MAYA65TOJ_EXPORT const char MApiVersion[] = MAYA_API_TEXT(MAYA_API);

MAYA65TOJ_EXPORT MStatus initializePlugin(MObject object) {
  // Set before the translator is registered, so it is in place before Maya can create one.
  setMayaBuild(kThisMayaBuild);
  MFnPlugin plugin(object, "JCLIENT Translator for Maya", "1.0", "Any");
  const MStatus status = plugin.registerFileTranslator("jclient", "jclientTranslator.rgb", jclientTranslator::creator,
                                                       "jclientTranslatorOpts", "", true);
  if (!status) status.perror("registerFileTranslator");
  return status;
}

MAYA65TOJ_EXPORT MStatus uninitializePlugin(MObject object) {
  MFnPlugin plugin(object, "Unknown", "Unknown", "Any");
  // Must be the same name that initializePlugin registered.
  const MStatus status = plugin.deregisterFileTranslator("jclient");
  if (!status) status.perror("deregisterFileTranslator");
  return status;
}
