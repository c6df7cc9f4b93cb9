#include "maxsdk/host_state.h"

#include <signal.h>

#include "maxsdk/max_types.h"
#include "maxsdk/resources.h"

namespace MaxHost {
namespace {

volatile sig_atomic_t cancelFlag = 0;

}  // namespace

HostCalls& hostCalls() {
  static HostCalls calls;
  return calls;
}

void requestCancel() { cancelFlag = 1; }
bool cancelRequested() { return cancelFlag != 0; }
void clearCancel() { cancelFlag = 0; }

}  // namespace MaxHost

void InitCustomControls(HINSTANCE) { ++MaxHost::hostCalls().customControls; }
void InitCommonControls() { ++MaxHost::hostCalls().commonControls; }
