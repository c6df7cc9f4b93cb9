// What the host keeps for the plug-in between calls: the counts of the control initialisations that plug-ins
// ask for and of the forms of their map-directory queries, and the user's cancel request of the progress bar, which a signal handler may set.
#pragma once

#include "maxsdk/export.h"

namespace MaxHost {

struct HostCalls {
  int customControls = 0;
  int commonControls = 0;
  // The map-directory queries asked with a kind, and without (as the SDKs before release 6 ask).
  int mapDirectoriesWithKind = 0;
  int mapDirectoriesWithoutKind = 0;
};

MAXSDK_API HostCalls& hostCalls();

// Safe in a signal handler.
MAXSDK_API void requestCancel();
// From now on SIGINT (Ctrl-C) requests the cancel instead of ending the process.
MAXSDK_API void cancelOnInterrupt();
MAXSDK_API bool cancelRequested();
MAXSDK_API void clearCancel();

}  // namespace MaxHost
