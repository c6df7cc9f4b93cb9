// The scene's current time.
#pragma once

#include "mayaapi/MStatus.h"
#include "mayaapi/MTime.h"
#include "mayaapi/export.h"

// Reads and sets the time through static calls, so callers need no instance.
class MAYAAPI_API MAnimControl {
 public:
  static MTime currentTime();
  static MStatus setCurrentTime(const MTime& time);
};
