// Fuzz target of the scene reader: the first byte chooses the file's kind (.gltf, .glb, .dae, .fbx, .obj), the
// rest is the file, written to a private folder and read as a scene.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "hostscene/read.h"

namespace {

const char* const kExtensions[] = {".gltf", ".glb", ".dae", ".fbx", ".obj"};

const std::string& folder() {
  static const std::string made = [] {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/read-scene-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern.data()) ? pattern : "/tmp");
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string path = folder() + "/scene" + kExtensions[data[0] % 5];
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return 0;
  fwrite(data + 1, 1, size - 1, file);
  fclose(file);
  HostScene::Reading reading = HostScene::read(path);
  if (!reading.scene && reading.error.rfind(path + ": ", 0) != 0) abort();
  unlink(path.c_str());
  return 0;
}
