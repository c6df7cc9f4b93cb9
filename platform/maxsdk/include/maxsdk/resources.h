// The resources that a plug-in library carries (its string table and dialog templates) and the calls that
// read them. A library publishes its resources as the C symbol MAXSDK_RESOURCE_SYMBOL, a ModuleResources
// record; the host finds it in the library through the module handle. The module handle of a library is its
// handle from the system's loader.
#pragma once

#include "maxsdk/export.h"
#include "maxsdk/win32.h"

#define MAXSDK_RESOURCE_SYMBOL "MaxModuleResources"

struct ResourceString {
  int id;
  const char* text;
};

enum class ControlKind { CheckBox, StaticText, EditField, PushButton, DefaultPushButton };

// Positions and sizes in dialog units; style words are those of the template, kept for the record.
struct ControlTemplate {
  int id;  // -1 for a control without id
  ControlKind kind;
  const char* text;
  int x, y, width, height;
  const char* style;
};

struct DialogTemplate {
  int id;
  const char* caption;
  const char* font;
  int fontSize;
  int width, height;
  const char* style;
  const ControlTemplate* controls;
  int controlCount;
};

struct ModuleResources {
  // The language of the tables, as a locale name ("en-GB").
  const char* language;
  const ResourceString* strings;
  int stringCount;
  const DialogTemplate* dialogs;
  int dialogCount;
};

// The resources of a module, or null when it publishes none.
MAXSDK_API const ModuleResources* moduleResources(HINSTANCE instance);
// The dialog template of that id in the module, or null.
MAXSDK_API const DialogTemplate* findDialogTemplate(HINSTANCE instance, LPCSTR name);

// Copies string `id` of the module into the buffer (at most size - 1 characters, terminated); the characters
// copied, 0 when the module or the string is missing or the string is empty.
MAXSDK_API int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);

#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u
// With FROM_ADDRESS, the module that holds the address given as `name`; TRUE, or FALSE and a null handle.
MAXSDK_API BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module);

// The common controls' initialisation; the host counts the calls (MaxHost::hostCalls).
MAXSDK_API void InitCommonControls();
