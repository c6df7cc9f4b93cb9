// A path as the plug-in gives it ("\" or "/" between its parts) in the form the system's calls take.
#pragma once

#include <string>

namespace MaxHost {

inline std::string hostPath(const char* path) {
  std::string converted = path ? path : "";
  for (char& c : converted) {
    if (c == '\\') c = '/';
  }
  return converted;
}

}  // namespace MaxHost
