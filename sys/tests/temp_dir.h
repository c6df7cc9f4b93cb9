// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

// Makes a uniquely named folder on construction and deletes its whole tree on destruction. An
// empty path marks a folder that could not be made, and then nothing is removed.
class TempDir {
 public:
  TempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jsys-test-XXXXXX";
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    // Contents go before their folder, and links are removed, not followed.
    if (!path_.empty()) nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  static int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
  std::string path_;
};
