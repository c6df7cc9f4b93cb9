// The dialog calls of Win32 that a plug-in makes: modal dialogs from its resources with their controls,
// message boxes and the active window. The host shows them through its prompter (maxsdk/prompter.h).
#pragma once

#include "maxsdk/export.h"
#include "maxsdk/win32.h"

// Runs the dialog template `name` of the module's resources modally: the procedure gets WM_INITDIALOG with
// `param`, then one WM_COMMAND or WM_CLOSE for each of the user's actions, until it calls EndDialog. The value
// given to EndDialog, or -1 when the template is missing or the dialog could not be run.
MAXSDK_API INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param);
MAXSDK_API BOOL EndDialog(HWND dialog, INT_PTR result);
// The control of that id in the dialog, or null.
MAXSDK_API HWND GetDlgItem(HWND dialog, int id);
MAXSDK_API BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
// Copies at most size - 1 characters of the control's text, terminated; their number.
MAXSDK_API UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
// BM_GETCHECK and BM_SETCHECK of a check box; 0 for other messages and missing controls.
MAXSDK_API LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
MAXSDK_API UINT IsDlgButtonChecked(HWND dialog, int id);
// The window that has the user's attention: the innermost running dialog, else the host's main window.
MAXSDK_API HWND GetActiveWindow();

// Shows the box: the button pressed (IDOK, IDYES, ...), or 0 for a type the host cannot show.
MAXSDK_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
