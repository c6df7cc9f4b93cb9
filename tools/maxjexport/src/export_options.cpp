/*
 * Runs the options dialog and stores its answers in two process-wide variables. OK ends the dialog
 * with 1 and Cancel or closing with 0, which is how the caller tells acceptance from refusal.
 */
#include "export_options.h"

#include <stdlib.h>

#include "maxsdk/dialogs.h"
#include "resource_ids.h"

float exportScale = 1.0f;
bool noTextures = false;

namespace {

void acceptScale(HWND dialog) {
  char text[80];
  GetDlgItemTextA(dialog, IDC_SCALE, text, sizeof text);
  const double scale = atof(text);
  // Text that atof cannot read counts as 0, so "abc" is refused like "0" or "-2". The dialog then
  // stays open and exportScale keeps its value.
  if (scale > 0) {
    exportScale = static_cast<float>(scale);
    EndDialog(dialog, 1);
    return;
  }
  MessageBoxA(nullptr, "Scale must be greater than 0", "J MAX Exporter Error", MB_OK | MB_TASKMODAL | MB_ICONERROR);
}

}  // namespace

INT_PTR exportOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dialog, IDC_SCALE, "1.0");
      noTextures = false;
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          acceptScale(dialog);
          break;
        case IDCANCEL:
          EndDialog(dialog, 0);
          break;
        case IDC_NOTEXTURES:
          // Stored at each click, not at OK.
          noTextures = SendDlgItemMessageA(dialog, IDC_NOTEXTURES, BM_GETCHECK, 0, 0) != 0;
          break;
        default:
          break;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}
