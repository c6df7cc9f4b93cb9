/*
 * Splits paths at the last slash of either kind, purely as text, without touching the disk.
 */
#include "output_file.h"

#include <ctype.h>

namespace {

size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

std::string directoryPart(const std::string& path) {
  const size_t separator = lastSeparator(path);
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string withLowerCaseExtension(const std::string& path) {
  const size_t separator = lastSeparator(path);
  const size_t componentStart = separator == std::string::npos ? 0 : separator + 1;
  const size_t dot = path.rfind('.');
  // A dot in a folder name is no extension: 'out.D/scene' comes back unchanged.
  if (dot == std::string::npos || dot < componentStart) return path;
  std::string lowered = path;
  for (size_t i = dot + 1; i < lowered.size(); ++i) {
    // The cast matters because tolower is undefined for negative char values.
    lowered[i] = static_cast<char>(tolower(static_cast<unsigned char>(lowered[i])));
  }
  return lowered;
}
