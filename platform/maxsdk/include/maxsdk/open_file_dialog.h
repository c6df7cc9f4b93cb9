// The common dialog that asks for an existing file, as Win32 gives it.
#pragma once

#include "maxsdk/export.h"
#include "maxsdk/win32.h"

// The record size of the dialog's first release, which the plug-ins of these hosts pass.
#define OPENFILENAME_SIZE_VERSION_400 76

#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_LONGNAMES 0x00200000u

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  // Pairs of texts, description then pattern, each zero-terminated; an empty text ends the list.
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  // The selected pair, counted from 1.
  DWORD nFilterIndex;
  // In: the name shown at first; out: the chosen path.
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
};

// TRUE and the chosen path in lpstrFile; FALSE when the user cancelled, the record size is neither
// OPENFILENAME_SIZE_VERSION_400 nor the record's own, or the path does not fit.
MAXSDK_API BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
