// A scene exporter as the host drives it: its file extensions and descriptions, and DoExport, which writes
// the scene to a file.
#pragma once

#include "maxsdk/export.h"
#include "maxsdk/interface.h"
#include "maxsdk/win32.h"

// What the host hands an exporter besides its Interface; the exporters of this kit do not use it.
class MAXSDK_API ExpInterface {
 public:
  virtual ~ExpInterface();
};

// Bits of DoExport's options.
#define SCENE_EXPORT_SELECTED 0x1

class MAXSDK_API SceneExport {
 public:
  virtual ~SceneExport();
  virtual int ExtCount() = 0;
  virtual const char* Ext(int n) = 0;
  virtual const char* LongDesc() = 0;
  virtual const char* ShortDesc() = 0;
  virtual const char* AuthorName() = 0;
  virtual const char* CopyrightMessage() = 0;
  virtual const char* OtherMessage1() = 0;
  virtual const char* OtherMessage2() = 0;
  virtual unsigned int Version() = 0;
  virtual void ShowAbout(HWND window) = 0;
  // 1 when the scene was written, 0 otherwise. Prompts are suppressed when `suppressPrompts` is 1.
  virtual int DoExport(const char* name, ExpInterface* exportInterface, Interface* host, BOOL suppressPrompts = FALSE,
                       DWORD options = 0) = 0;
  virtual BOOL SupportsOptions(int ext, DWORD options) = 0;
};
