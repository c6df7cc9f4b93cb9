// Where the tests find the build's programs, libraries and data: each is named relative to the folder of the
// running program and made whole here, so that the compiled tests hold no folder of the machine that built
// them and a checkout in another folder compiles to the same objects.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace JkitTesting {

inline const std::filesystem::path& programFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : program.parent_path();
  }();
  return folder;
}

// The whole path of `relative`, taken from the running program's folder. The text lasts as long as the
// process.
inline const char* besideProgram(const char* relative) {
  static std::mutex lock;
  static std::map<std::string, std::string> paths;
  const std::lock_guard<std::mutex> guard(lock);
  std::string& path = paths[relative];
  if (path.empty()) {
    path = (programFolder() / relative).lexically_normal().string();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
  }
  return path.c_str();
}

}  // namespace JkitTesting
