/*
 * Keeps the process-wide record of host calls and the cancel request, which stays set until
 * clearCancel.
 */
#include "maxsdk/host_state.h"

#include <signal.h>

#include "maxsdk/max_types.h"
#include "maxsdk/resources.h"

namespace MaxHost {
namespace {

// A type that a signal handler may write.
volatile sig_atomic_t cancelFlag = 0;

void onInterrupt(int) { cancelFlag = 1; }

}  // namespace

HostCalls& hostCalls() {
  static HostCalls calls;
  return calls;
}

void requestCancel() { cancelFlag = 1; }

void cancelOnInterrupt() {
  struct sigaction action = {};
  action.sa_handler = onInterrupt;
  // System calls that can be restarted resume after Ctrl+C instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}
bool cancelRequested() { return cancelFlag != 0; }
void clearCancel() { cancelFlag = 0; }

}  // namespace MaxHost

void InitCustomControls(HINSTANCE) { ++MaxHost::hostCalls().customControls; }
void InitCommonControls() { ++MaxHost::hostCalls().commonControls; }
