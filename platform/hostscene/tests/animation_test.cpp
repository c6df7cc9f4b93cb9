// Keys: each channel keeps its own times, in seconds; an FBX node's animated pivot chain folds into its keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "hostscene/read.h"
#include "small_scene.h"

namespace {

using namespace HostSceneTesting;

// Appends each float's bytes as they lie in memory. glTF buffers are little-endian, so the test
// data is right on a little-endian machine.
std::string floats(std::initializer_list<float> values) {
  std::string bytes;
  for (float value : values) bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
  return bytes;
}

TEST(Animation, GltfChannelsKeepTheirOwnTimesInSeconds) {
  // Translation keys at 0, 0.5 and 2 s; rotation keys (a quarter turn about Y) at 0 and 1 s.
  std::string buffer = floats({0, 0.5f, 2}) + floats({0, 0, 0, 1, 0, 0, 1, 3, 0}) + floats({0, 1}) +
                       floats({0, 0, 0, 1, 0, std::sin(0.25f * 3.14159265f), 0, std::cos(0.25f * 3.14159265f)});
  // The views follow the order in which the buffer was joined: three times (12 bytes at 0), three
  // translations (36 at 12), two times (8 at 48) and two quaternions (32 at 56), 88 bytes in all.
  // A change to the keys above must change these offsets and the accessor counts too.
  std::string json =
      "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":\"Spinner\"}],"
      "\"buffers\":[{\"byteLength\":" +
      std::to_string(buffer.size()) + ",\"uri\":\"data:application/octet-stream;base64," + base64(buffer) +
      "\"}],\"bufferViews\":["
      "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":12},{\"buffer\":0,\"byteOffset\":12,\"byteLength\":36},"
      "{\"buffer\":0,\"byteOffset\":48,\"byteLength\":8},{\"buffer\":0,\"byteOffset\":56,\"byteLength\":32}],"
      "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"SCALAR\",\"min\":[0],\"max\":[2]}"
      ","
      "{\"bufferView\":1,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"},"
      "{\"bufferView\":2,\"componentType\":5126,\"count\":2,\"type\":\"SCALAR\",\"min\":[0],\"max\":[1]},"
      "{\"bufferView\":3,\"componentType\":5126,\"count\":2,\"type\":\"VEC4\"}],"
      "\"animations\":[{\"name\":\"Spin\",\"samplers\":[{\"input\":0,\"output\":1},{\"input\":2,\"output\":3}],"
      "\"channels\":[{\"sampler\":0,\"target\":{\"node\":0,\"path\":\"translation\"}},"
      "{\"sampler\":1,\"target\":{\"node\":0,\"path\":\"rotation\"}}]}]}";
  TemporaryFolder folder;
  folder.write("spin.gltf", json);
  HostScene::Reading reading = HostScene::read(folder.file("spin.gltf"));
  ASSERT_TRUE(reading.scene) << reading.error;
  const HostScene::Node& spinner = reading.scene->nodes.at(0);
  // The differing counts, three and two, show that the channels were not resampled onto a common
  // set of times. The size is asserted first because the lines after it index into the keys.
  ASSERT_EQ(spinner.positionKeys.keys.size(), 3u);
  EXPECT_NEAR(spinner.positionKeys.keys[1].time, 0.5, 1e-6);
  EXPECT_NEAR(spinner.positionKeys.keys[2].time, 2.0, 1e-6);
  EXPECT_FLOAT_EQ(spinner.positionKeys.keys[2].value.y, 3.0f);
  ASSERT_EQ(spinner.rotationKeys.keys.size(), 2u);
  EXPECT_NEAR(spinner.rotationKeys.keys[1].time, 1.0, 1e-6);
  // A quaternion and its negative are the same rotation, so the sign of y is left open. For a
  // quarter turn its size is sin(45°), about 0.7071.
  EXPECT_NEAR(std::fabs(spinner.rotationKeys.keys[1].value.y), std::sin(0.25f * 3.14159265f), 1e-5);
  EXPECT_EQ(spinner.positionKeys.controller, HostScene::ControllerKind::Linear);
}

TEST(Animation, AnFbxNodesAnimatedPivotChainBecomesItsKeysInTheModelsFrame) {
  TemporaryFolder folder;
  HostScene::Reading reading = HostScene::read(writeAnimatedFbx(folder));
  ASSERT_TRUE(reading.scene) << reading.error;
  const HostScene::Scene& scene = *reading.scene;
  EXPECT_DOUBLE_EQ(scene.frameRate, 24.0);
  // If the name is missing, findNode gives -1 and at() throws, which fails the test instead of
  // reading outside the nodes.
  const HostScene::Node& roof = scene.nodes.at(HostScene::findNode(scene, "Roof"));
  ASSERT_EQ(roof.positionKeys.keys.size(), 2u);
  ASSERT_EQ(roof.rotationKeys.keys.size(), 2u);
  ASSERT_EQ(roof.scaleKeys.keys.size(), 2u);
  EXPECT_NEAR(roof.positionKeys.keys[1].time, 1.0, 1e-6);
  const HostScene::Vec3& start = roof.positionKeys.keys[0].value;
  const HostScene::Vec3& end = roof.positionKeys.keys[1].value;
  // The same place as the rest pose at first, one metre further along X a second later, in metres and Y up.
  EXPECT_NEAR(start.x, roof.local.position.x, 1e-5);
  // The first key is compared with the node's own rest position rather than with fixed numbers.
  // This catches a pivot offset that is folded into the one and not the other.
  EXPECT_NEAR(start.y, roof.local.position.y, 1e-5);
  EXPECT_NEAR(start.z, roof.local.position.z, 1e-5);
  // Only the difference between the keys is checked here, as the start has been tied to the rest
  // pose above. A missed unit conversion would show as a length other than 1, a missed axis change
  // as movement along Y.
  EXPECT_NEAR(end.x - start.x, 1.0, 1e-5);
  EXPECT_NEAR(end.y - start.y, 0.0, 1e-5);
  // Scale and rotation hold still while the position moves, so their last keys must still equal
  // the rest pose. Pivot parts leaking into them would show here.
  EXPECT_NEAR(roof.scaleKeys.keys[1].value.x, 1.0, 1e-5);
  EXPECT_NEAR(roof.rotationKeys.keys[1].value.w, roof.local.rotation.w, 1e-5);
  // A node that is not animated must get no position keys at all, not a constant one.
  EXPECT_TRUE(scene.nodes.at(HostScene::findNode(scene, "Plate")).positionKeys.keys.empty());
}

}  // namespace
