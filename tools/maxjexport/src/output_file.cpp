#include "output_file.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "maxsdk/file_attributes.h"

namespace {

std::string hostPath(const std::string& path) {
  std::string converted = path;
  for (char& c : converted) {
    if (c == '\\') c = '/';
  }
  return converted;
}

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
  if (dot == std::string::npos || dot < componentStart) return path;
  std::string lowered = path;
  for (size_t i = dot + 1; i < lowered.size(); ++i) {
    lowered[i] = static_cast<char>(tolower(static_cast<unsigned char>(lowered[i])));
  }
  return lowered;
}

bool isWriteProtected(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

TemporaryOutput::~TemporaryOutput() { discard(); }

bool TemporaryOutput::create(const std::string& output) {
  discard();
  output_ = hostPath(output);
  std::string pattern = output_ + ".XXXXXX";
  const int file = mkstemp(pattern.data());
  if (file < 0) return false;
  close(file);
  path_ = pattern;
  return true;
}

bool TemporaryOutput::commit() {
  if (path_.empty()) return false;
  const bool renamed = rename(path_.c_str(), output_.c_str()) == 0;
  if (renamed) path_.clear();
  else discard();
  return renamed;
}

void TemporaryOutput::discard() {
  if (path_.empty()) return;
  unlink(path_.c_str());
  path_.clear();
}
