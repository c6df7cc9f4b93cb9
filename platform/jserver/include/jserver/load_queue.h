// What the world's loader has still to load, for tools that tell the user why a frame waits: the count of
// waiting load requests and path seeds, and the name of the stored object that the loader brings in next.
#pragma once

#include <string>

#include "jserver/export.h"

namespace J {

class JSERVER_API LoadQueue {
 public:
  // The requests queued and the path seeds still live: 0 once the scopes are in memory.
  static unsigned int waiting();
  // The name of the object the next queued request loads; empty when none is queued or the object has no
  // name.
  static std::string nextName();
};

}  // namespace J
