// Operating-system and cooperative events; their creation and destruction are traced in the log.
#include "jutils/event.h"

#include <stdint.h>

#include "jsys/coop.h"
#include "sync_trace.h"

namespace Utils {

namespace {

constexpr const char* kSource = "utils/sdk/event";

}  // namespace

WaitableEvent::WaitableEvent(bool manualReset, bool initiallySet)
    : event_(JIF_CreateEvent(manualReset, initiallySet)) {
  traceUtils(0, kSource, 34, "Created event %lx", static_cast<long>(reinterpret_cast<intptr_t>(event_)));
}

WaitableEvent::~WaitableEvent() {
  traceUtils(0, kSource, 39, "Destroying event %lx", static_cast<long>(reinterpret_cast<intptr_t>(event_)));
  JIF_DestroyEvent(event_);
}

void WaitableEvent::set() { JIF_SetEvent(event_); }

void WaitableEvent::reset() { JIF_ResetEvent(event_); }

void WaitableEvent::wait() { JIF_WaitEvent(event_); }

bool WaitableEvent::wait(double seconds) { return JIF_WaitEventTimed(event_, seconds) == 1; }

// The lines show the event id twice: as the first value and as the handle that ends every line.
CoopWaitableEvent::CoopWaitableEvent(bool manualReset, bool initiallySet)
    : event_(JIF_CreateEventCoop(manualReset, initiallySet)) {
  traceUtils(0, kSource, 70, "%x Created event %lx", static_cast<unsigned>(event_), static_cast<long>(event_));
}

CoopWaitableEvent::~CoopWaitableEvent() {
  traceUtils(0, kSource, 75, "%x Destroying event %lx", static_cast<unsigned>(event_), static_cast<long>(event_));
  JIF_DestroyEventCoop(event_);
}

void CoopWaitableEvent::set() { JIF_SetEventCoop(event_); }

void CoopWaitableEvent::reset() { JIF_ResetEventCoop(event_); }

void CoopWaitableEvent::wait() { JIF_WaitEventCoop(event_); }

bool CoopWaitableEvent::wait(double seconds) { return JIF_WaitEventTimedCoop(event_, seconds) == 1; }

}  // namespace Utils
