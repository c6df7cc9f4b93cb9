// Fuzz target of the host's presentation of a scene file's keys: the first byte chooses the file's kind
// (.gltf, .glb, .dae, .fbx, .obj), the rest is the file, read as a scene and presented; every node's transform
// and time range are then taken at times across and beyond its keys, which must neither fault nor hang.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hostscene/read.h"
#include "maxsdk/scene_presentation.h"

namespace {

const char* const kExtensions[] = {".gltf", ".glb", ".dae", ".fbx", ".obj"};

const std::string& folder() {
  static const std::string made = [] {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/present-scene-fuzz-XXXXXX";
    return std::string(mkdtemp(pattern.data()) ? pattern : "/tmp");
  }();
  return made;
}

void visit(INode* root) {
  std::vector<INode*> pending{root};
  while (!pending.empty()) {
    INode* node = pending.back();
    pending.pop_back();
    const Interval range = node->GetTimeRange(TIMERANGE_ALL | TIMERANGE_CHILDNODES | TIMERANGE_CHILDANIMS);
    for (TimeValue time : {TIME_NegInfinity, range.Start(), 0, range.End(), TIME_PosInfinity}) node->GetNodeTM(time);
    for (int i = 0; i < node->NumberOfChildren(); ++i) pending.push_back(node->GetChildNode(i));
  }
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
  unlink(path.c_str());
  if (!reading.scene) return 0;
  std::string error;
  std::unique_ptr<MaxHost::Scene> scene = MaxHost::presentScene(*reading.scene, {}, &error);
  if (!scene) {
    if (error.empty()) abort();
    return 0;
  }
  visit(scene->GetRootNode());
  return 0;
}
