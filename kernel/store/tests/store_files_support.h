// Helpers of the tests that store objects in volume files: a temporary folder of the test's own whose files
// are removed at the end, a volume on a file there with its object index opened, and the store's own
// resolver of references read from streams, put back for the life of a test (tests of other parts install
// resolvers of their own).
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "jkstore/oid_index.h"
#include "jkstore/reference_resolver.h"
#include "jkstore/volume.h"

namespace StoreTest {

// Captured when the test program starts, after the library installed it.
inline JtReferenceResolver* const theStoreResolver = JtReferenceResolver::installed();

class StoreResolverInstalled {
 public:
  StoreResolverInstalled() : previous_(JtReferenceResolver::installed()) {
    JtReferenceResolver::install(theStoreResolver);
  }
  ~StoreResolverInstalled() { JtReferenceResolver::install(previous_); }
  StoreResolverInstalled(const StoreResolverInstalled&) = delete;
  StoreResolverInstalled& operator=(const StoreResolverInstalled&) = delete;

 private:
  JtReferenceResolver* previous_;
};

class TempFolder {
 public:
  TempFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jkstore-files-XXXXXX";
    if (mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~TempFolder() {
    if (dir_.empty()) return;
    if (DIR* listing = opendir(dir_.c_str())) {
      while (dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") unlink((dir_ + "/" + name).c_str());
      }
      closedir(listing);
    }
    rmdir(dir_.c_str());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& dir() const { return dir_; }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

// A volume file opened for writing with its object index, as a mounted volume has them.
class IndexedVolume {
 public:
  explicit IndexedVolume(const std::string& path)
      : volume(String(path.c_str())), index(volume, String("masterIndex"), String("classNameIndex")) {
    openResult = index.open();
  }

  // Writes the bytes as a new data element; its payload position.
  unsigned int put(const DStream& image) {
    DStream copy(image);
    return volume.putElement(copy, OIDIndex::kElementKind);
  }

  Volume volume;
  OIDIndex index;
  unsigned int openResult;
};

}  // namespace StoreTest
