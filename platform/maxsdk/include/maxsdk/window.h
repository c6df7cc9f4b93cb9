// The windows behind the plug-in's HWND values: the host's main window, the dialogs run from a module's
// templates and their controls. The host's prompter reads them to show a dialog and changes them as the
// user acts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "maxsdk/export.h"
#include "maxsdk/resources.h"
#include "maxsdk/win32.h"

struct MAXSDK_API HWND__ {
  enum class Kind { Main, Dialog, Control };

  explicit HWND__(Kind windowKind) : kind(windowKind) {}
  HWND__(const HWND__&) = delete;
  HWND__& operator=(const HWND__&) = delete;

  // The control of that id among a dialog's controls, or null.
  HWND__* control(int controlId);

  Kind kind;
  std::string text;
  HWND__* parent = nullptr;
  // A control's id and kind and a check box's state.
  int id = -1;
  ControlKind controlKind = ControlKind::StaticText;
  bool checked = false;
  // A dialog's template, procedure, controls in creation order, and its end.
  const DialogTemplate* dialogTemplate = nullptr;
  DLGPROC procedure = nullptr;
  std::vector<std::unique_ptr<HWND__>> controls;
  bool ended = false;
  INT_PTR result = 0;
};

namespace MaxHost {

// The host's main window, the owner of the plug-in's boxes.
MAXSDK_API HWND mainWindow();

}  // namespace MaxHost
