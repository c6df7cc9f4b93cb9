// Paths that come in may separate their folders with "\" or "/"; the system calls take "/".
#pragma once

#include <string>

namespace JServerHelpers {

inline std::string systemPath(const char* path) {
  std::string converted(path);
  for (char& c : converted) {
    if (c == '\\') c = '/';
  }
  return converted;
}

}  // namespace JServerHelpers
