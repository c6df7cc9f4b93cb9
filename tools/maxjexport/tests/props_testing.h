// For the tests of node properties and the geometry configuration: a folder of the test's own, a glTF scene
// of named nodes with property text that the test writes there and opens as the host presents it, and the
// exporter's messages recorded with their class.
#pragma once

#include <stdarg.h>

#include <memory>
#include <string>
#include <vector>

#include "hostscene/scene.h"
#include "jkit_testing/temporary_folder.h"
#include "jutils/log.h"
#include "maxsdk/scene.h"

namespace PropsTesting {

using JkitTesting::TemporaryFolder;

struct SceneNodeText {
  std::string name;
  std::string properties;  // none when empty
  int parent = -1;         // index of an earlier entry, or -1 for a top-level node
};

// Writes the nodes as a glTF file (no geometry) at the path.
void writeGltf(const std::string& path, const std::vector<SceneNodeText>& nodes);

// A scene file read and presented as the host's current scene.
class HostScene {
 public:
  explicit HostScene(const std::string& path);

  MaxHost::Scene& scene() { return *scene_; }
  // The node of that name; fails the test when there is none.
  INode* node(const std::string& name);

 private:
  std::unique_ptr<::HostScene::Scene> model_;
  std::unique_ptr<MaxHost::Scene> scene_;
};

// Records every message of the process-wide log as "class|category|text" while it lives.
class Messages {
 public:
  Messages();
  ~Messages();
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  const std::vector<std::string>& lines() const;
  void clear();

 private:
  class Recorder;

  Utils::Ref<Recorder> recorder_;
  Utils::Ref<Utils::Logger> previous_[4];
};

}  // namespace PropsTesting
