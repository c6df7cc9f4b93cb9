// The system facts, asked of the system interface.
#include "jkwheels/system_info.h"

#include "jsys/task.h"

JtSystemInfo::JtSystemInfo() { init(); }

void JtSystemInfo::init() {
  int count = 0;
  if (JIF_ProcessorCount(&count) != 0 || count < 0) count = 0;
  processorCount_ = static_cast<uint32_t>(count);
}
