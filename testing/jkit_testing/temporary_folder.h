// For the tests that write files: a folder of the test's own in the temporary folder ($TMPDIR, else /tmp),
// removed with everything in it when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace JkitTesting {

class TemporaryFolder {
 public:
  explicit TemporaryFolder(const char* prefix = "jkit-test") {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // Empty when no folder could be made.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes the bytes to the file of that relative name, making its folders.
  void write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path target = file(name);
    std::error_code ignored;
    std::filesystem::create_directories(target.parent_path(), ignored);
    std::ofstream(target, std::ios::binary) << bytes;
  }

 private:
  std::string path_;
};

}  // namespace JkitTesting
