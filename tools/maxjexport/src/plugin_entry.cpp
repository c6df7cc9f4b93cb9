// The library entry, called when the library loads and unloads, and the four functions through which the
// host finds the exporter's class.
#include "plugin_entry.h"

#include "class_desc.h"
#include "host_release.h"
#include "maxsdk/max_types.h"
#include "maxsdk/resources.h"
#include "resource_ids.h"

namespace {

HINSTANCE module = nullptr;
bool controlsInitialised = false;
char loadedString[256];

JExportClassDesc classDesc;

// These attributes make the loader run both functions, which pass on to DllMain when the library
// loads and unloads.
void enterOnLoad() __attribute__((constructor));
void leaveOnUnload() __attribute__((destructor));

HINSTANCE ownModule() {
  HMODULE handle = nullptr;
  // The address of a static buffer identifies the module that contains it, so no file name is
  // needed. The reference count stays unchanged, so there is nothing to release later.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&loadedString), &handle);
  return handle;
}

void enterOnLoad() { DllMain(ownModule(), DLL_PROCESS_ATTACH, nullptr); }
void leaveOnUnload() { DllMain(module, DLL_PROCESS_DETACH, nullptr); }

}  // namespace

HINSTANCE moduleHandle() { return module; }

const char* loadResourceString(UINT id) {
  if (!module) return nullptr;
  return LoadStringA(module, id, loadedString, sizeof loadedString) > 0 ? loadedString : nullptr;
}

// The reason is not looked at: each call records the handle, and the flag keeps a repeated call
// from initialising the controls again.
BOOL DllMain(HINSTANCE instance, DWORD, void*) {
  module = instance;
  if (!controlsInitialised) {
    controlsInitialised = true;
    InitCustomControls(module);
    InitCommonControls();
  }
  return TRUE;
}

extern "C" {

__attribute__((visibility("default"))) const char* LibDescription() {
  return loadResourceString(IDS_LIBDESCRIPTION);
}

__attribute__((visibility("default"))) int LibNumberClasses() { return 1; }

// Index 0 is the only valid one, in step with the count of 1 from LibNumberClasses; other indices
// give null.
__attribute__((visibility("default"))) ClassDesc* LibClassDesc(int i) { return i == 0 ? &classDesc : nullptr; }

__attribute__((visibility("default"))) unsigned long LibVersion() { return MAX_LIBRARY_VERSION_WORD(JEXPORT_HOST_RELEASE, JEXPORT_SDK_INTERFACE, 0);
}

}  // extern "C"
