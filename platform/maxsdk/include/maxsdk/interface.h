// What the host offers a plug-in while it exports: the scene's root node, the main window, the progress bar
// and its cancel request, the map directories and the scene's file properties.
#pragma once

#include "maxsdk/export.h"
#include "maxsdk/inode.h"
#include "maxsdk/max_types.h"
#include "maxsdk/properties.h"
#include "maxsdk/win32.h"

// The worker of a progress bar, called once with its argument.
typedef DWORD (*LPTHREAD_START_ROUTINE)(void* argument);

class MAXSDK_API Interface {
 public:
  virtual ~Interface();
  virtual INode* GetRootNode() = 0;
  virtual HWND GetMAXHWnd() = 0;
  virtual TimeValue GetTime() = 0;
  virtual Interval GetAnimRange() = 0;

  // Shows the bar with its title and runs the worker.
  virtual BOOL ProgressStart(const char* title, BOOL showBar, LPTHREAD_START_ROUTINE worker, void* argument) = 0;
  virtual void ProgressUpdate(int percent, BOOL showPercent = TRUE, const char* title = nullptr) = 0;
  virtual void ProgressEnd() = 0;
  // The user's request to stop, set until the plug-in clears it.
  virtual BOOL GetCancel() = 0;
  virtual void SetCancel(BOOL cancel) = 0;

  // The folders searched for texture maps, in order. `kind` is 0 for the folders of the scene's own maps; the
  // SDKs before release 6 ask without a kind, for those same folders.
  virtual int GetMapDirCount(int kind) = 0;
  virtual const char* GetMapDir(int i, int kind) = 0;
  virtual int GetMapDirCount() = 0;
  virtual const char* GetMapDir(int i) = 0;

  // The file properties of a set (PROPSET_USERDEFINED holds the user's own): the index of the property named
  // by `name`, or -1; the value at an index, or null.
  virtual int GetNumProperties(int propertySet) = 0;
  virtual int FindProperty(int propertySet, const PROPSPEC* name) = 0;
  virtual const PROPVARIANT* GetPropertyVariant(int propertySet, int index) = 0;

  // The scene file's name and its full path; both empty for a scene never saved.
  virtual TSTR& GetCurFileName() = 0;
  virtual TSTR& GetCurFilePath() = 0;
};

// The host of the scene being exported: the scene last made current that still lives, or null.
MAXSDK_API Interface* GetCOREInterface();
