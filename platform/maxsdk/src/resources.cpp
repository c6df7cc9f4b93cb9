/*
 * Serves a module's dialog templates and strings from a table that the module exports under one
 * symbol, found with dlsym, and finds the handle of the loaded module that holds an address.
 */
#include "maxsdk/resources.h"

#include <dlfcn.h>
#include <string.h>

const ModuleResources* moduleResources(HINSTANCE instance) {
  // To glibc's dlsym a null handle means the default search scope, which could turn up another
  // module's table.
  if (!instance) return nullptr;
  return static_cast<const ModuleResources*>(dlsym(instance, MAXSDK_RESOURCE_SYMBOL));
}

const DialogTemplate* findDialogTemplate(HINSTANCE instance, LPCSTR name) {
  const ModuleResources* resources = moduleResources(instance);
  // Only numeric ids are looked up; a name passed as a string finds nothing.
  if (!resources || !IS_INTRESOURCE(name)) return nullptr;
  const int id = LOWORD(name);
  for (int i = 0; i < resources->dialogCount; ++i) {
    if (resources->dialogs[i].id == id) return &resources->dialogs[i];
  }
  return nullptr;
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  const ModuleResources* resources = moduleResources(instance);
  if (!resources || !buffer || size <= 0) return 0;
  buffer[0] = 0;
  for (int i = 0; i < resources->stringCount; ++i) {
    if (static_cast<UINT>(resources->strings[i].id) != id) continue;
    // One byte is kept for the terminating null: size 4 cuts "Hello" to "Hel" and returns 3.
    const size_t length = strnlen(resources->strings[i].text, static_cast<size_t>(size - 1));
    memcpy(buffer, resources->strings[i].text, length);
    buffer[length] = 0;
    return static_cast<int>(length);
  }
  return 0;
}

BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module) {
  if (!module) return FALSE;
  *module = nullptr;
  if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) return FALSE;
  Dl_info info;
  if (!dladdr(name, &info) || !info.dli_fname) return FALSE;
  // RTLD_NOLOAD keeps this from loading anything: it yields a handle only for a library already
  // loaded.
  void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return FALSE;
  // The loader's handle stays valid while the library is loaded; the count taken here is given back at once
  // unless the caller wants to hold one.
  if (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) dlclose(handle);
  *module = static_cast<HMODULE>(handle);
  return TRUE;
}
