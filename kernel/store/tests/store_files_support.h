// Helpers of the tests that store objects in volume files: a temporary folder of the test's own (removed with
// its files at the end), a volume on a file there with its object index opened, and the store's own
// resolver of references read from streams, put back for the life of a test (tests of other parts install
// resolvers of their own).
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "jkstore/oid_index.h"
#include "jkstore/reference_resolver.h"
#include "jkstore/volume.h"
#include "jkit_testing/temporary_folder.h"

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

using TempFolder = JkitTesting::TemporaryFolder;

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
