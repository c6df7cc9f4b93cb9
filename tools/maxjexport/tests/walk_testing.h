// For the tests of the scene walk: glTF scenes of named nodes placed by translation, rotation and scale, each
// empty or holding a box (or an earlier node's), a box of nine vertices, a square, a camera or a light, with
// property text, keys and a connector description; and a batch export of such a scene by an export object of
// the test program, with the answers of a script, its transcript and the lines of JExport.log.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "hostscene/scene.h"
#include "jexport.h"
#include "maxsdk/scene.h"
#include "props_testing.h"

namespace WalkTesting {

enum class Shape { None, Box, NineVertexBox, Square, Camera, OrthographicCamera, PointLight, SpotLight, DirectionalLight };

struct NodeSpec {
  NodeSpec(std::string nodeName, int parentIndex = -1, Shape nodeShape = Shape::None, std::string text = "")
      : name(std::move(nodeName)), parent(parentIndex), shape(nodeShape), properties(std::move(text)) {}
  NodeSpec& at(double x, double y, double z) {
    translation = {x, y, z};
    return *this;
  }
  NodeSpec& turned(double x, double y, double z, double w) {
    rotation = {x, y, z, w};
    return *this;
  }
  NodeSpec& withConnector(std::string description) {
    connector = std::move(description);
    return *this;
  }
  NodeSpec& scaled(double x, double y, double z) {
    scale = {x, y, z};
    return *this;
  }
  // Keys of the file's animation at times in seconds.
  NodeSpec& movedAt(double time, double x, double y, double z) {
    translationKeys.push_back({time, {x, y, z}});
    return *this;
  }
  NodeSpec& turnedAt(double time, double x, double y, double z, double w) {
    rotationKeys.push_back({time, {x, y, z, w}});
    return *this;
  }
  NodeSpec& scaledAt(double time, double x, double y, double z) {
    scaleKeys.push_back({time, {x, y, z}});
    return *this;
  }
  // The node holds the mesh of an earlier entry, as an instance of it.
  NodeSpec& sharing(int entry) {
    meshOf = entry;
    return *this;
  }

  std::string name;
  int parent;  // an earlier entry, or -1 for a top-level node
  Shape shape;
  std::string properties;
  std::string connector;  // the JSON object of the node's "Connector" extras member; none when empty
  std::array<double, 3> translation{0, 0, 0};
  std::array<double, 4> rotation{0, 0, 0, 1};  // x, y, z, w
  std::array<double, 3> scale{1, 1, 1};
  std::vector<std::pair<double, std::array<double, 3>>> translationKeys, scaleKeys;
  std::vector<std::pair<double, std::array<double, 4>>> rotationKeys;
  int meshOf = -1;
};

std::string base64(const std::string& bytes);
// A 16 x 16 map whose top half is red and bottom half blue.
void writeRedOverBlue(const std::string& path);

// The box spans (-1, -1, -1) to (1, 1, 1); the square is (0, 0, 0) to (1, 1, 0) in the node's frame.
void writeScene(const std::string& path, const std::vector<NodeSpec>& nodes);

struct Export {
  int result = 0;
  std::vector<std::string> log;
  std::string transcript;
};

class WalkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  std::string file(const std::string& name) const { return folder_.file(name); }
  // Writes the nodes as "level.gltf" and reads it back as the host presents it.
  MaxHost::Scene& open(const std::vector<NodeSpec>& nodes, const std::string& zone = "");
  // The model, built in code, as the host presents it for a batch export.
  MaxHost::Scene& present(std::unique_ptr<HostScene::Scene> model, const std::string& zone = "");
  // A batch export of the open scene into "out.j" beside the base database "class.j", with the answers.
  Export exportScene(const std::vector<std::string>& answers = {});
  // The lines of the log from the one after "Doing Batch export...".
  static std::vector<std::string> walkLines(const Export& run);

  PropsTesting::TemporaryFolder folder_;
  std::unique_ptr<HostScene::Scene> model_;
  std::unique_ptr<MaxHost::Scene> scene_;
  static inline std::string baseBytes_;
};

}  // namespace WalkTesting
