// For the benchmarks: a folder of the benchmark's own in the temporary folder, removed with everything in it when
// it goes.
#pragma once

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

class ScratchFolder {
 public:
  explicit ScratchFolder(const char* prefix) {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~ScratchFolder() {
    if (!dir_.empty()) nftw(dir_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool made() const { return !dir_.empty(); }
  const std::string& path() const { return dir_; }

  // A fresh path in the folder: an older file of that name is removed.
  std::string file(const std::string& name) const {
    const std::string path = dir_ + "/" + name;
    remove(path.c_str());
    return path;
  }

 private:
  static int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

  std::string dir_;
};
