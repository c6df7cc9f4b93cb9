// Bad input: one error naming the path and the reason, no scene, and nothing that crashes or leaks.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "hostscene/read.h"
#include "jkit_testing/program_location.h"
#include "preflight.h"
#include "small_scene.h"

namespace {

using namespace HostSceneTesting;

// Checks the form shared by all refusals: no scene, then the path, ": " and some reason. Leave
// `reason` out where the wording is assimp's own or does not matter.
void expectRefused(const std::string& path, const std::string& reason = "") {
  HostScene::Reading reading = HostScene::read(path);
  EXPECT_FALSE(reading.scene) << path;
  // rfind from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(reading.error.rfind(path + ": ", 0), 0u) << reading.error;
  EXPECT_GT(reading.error.size(), path.size() + 2) << "a reason follows the path";
  if (!reason.empty()) {
    EXPECT_NE(reading.error.find(reason), std::string::npos) << reading.error;
  }
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(BadInput, MissingEmptyAFolderAndAnUnknownExtension) {
  TemporaryFolder folder;
  expectRefused(folder.file("missing.gltf"), "No such file");
  folder.write("empty.fbx", "");
  expectRefused(folder.file("empty.fbx"), "empty");
  expectRefused(folder.path(), "folder");
  std::string gltf = writeGltf(folder);
  // The contents are a valid glTF file, so the refusals here and for the name without an extension
  // come from the name alone.
  folder.write("scene.3ds", contentsOf(gltf));
  expectRefused(folder.file("scene.3ds"), "only .gltf, .glb, .dae, .fbx and .obj");
  folder.write("scene", contentsOf(gltf));
  expectRefused(folder.file("scene"), "only .gltf");
}

TEST(BadInput, AFileCutShortIsRefused) {
  TemporaryFolder folder;
  const std::function<std::string(const TemporaryFolder&)> writers[] = {writeGltf, writeGlb, writeCollada, writeFbx};
  for (const auto& write : writers) {
    std::string path = write(folder);
    // Keeps the writer's extension, for instance "cut.glb", since read picks the importer by it.
    std::string name = "cut" + path.substr(path.find_last_of('.'));
    std::string whole = contentsOf(path);
    // The shares run from near the start to just short of the end, so the cut falls in different
    // parts of each format. Even at 0.97, where most of the data is present, a partial scene must
    // not be returned.
    for (double share : {0.05, 0.3, 0.5, 0.75, 0.97}) {
      folder.write(name, whole.substr(0, static_cast<size_t>(whole.size() * share)));
      SCOPED_TRACE(name + " at " + std::to_string(share));
      expectRefused(folder.file(name));
    }
  }
}

// OBJ has no closing syntax, so a file cut between objects is still valid and reads as a smaller
// scene. That is why it is not among the writers of the test above. Twenty bytes are too few to
// give a scene and are refused.
TEST(BadInput, ACutObjFileGivesTheFacesBeforeTheCut) {
  TemporaryFolder folder;
  std::string whole = contentsOf(writeObj(folder));
  folder.write("cut.obj", whole.substr(0, whole.find("o Roof")));
  HostScene::Reading reading = HostScene::read(folder.file("cut.obj"));
  ASSERT_TRUE(reading.scene) << reading.error;
  EXPECT_EQ(reading.scene->nodes.size(), 1u);
  folder.write("start.obj", whole.substr(0, 20));
  expectRefused(folder.file("start.obj"));
}

TEST(BadInput, ThePackagesInvalidModels) {
  const std::string invalid = std::string(HOSTSCENE_MODELS) + "/invalid/";
  expectRefused(invalid + "empty.obj");
  expectRefused(invalid + "malformed.obj", "face index");
  expectRefused(invalid + "empty.3ds", "only .gltf");
  // assimp reads the one face it understands of this one.
  HostScene::Reading reading = HostScene::read(invalid + "malformed2.obj");
  EXPECT_TRUE(reading.scene) << reading.error;
}

// Nesting deeper than assimp can recurse would end the process: such files are refused first.
TEST(BadInput, DeepNestingIsRefusedBeforeAssimpRecursesIntoIt) {
  TemporaryFolder folder;
  // One past the bound, 1001, the smallest depth that must be refused.
  const int deep = HostScene::kDeepestNesting + 1;
  std::string nodes;
  for (int i = 0; i < deep; ++i) {
    // Node i has node i + 1 as its only child and the last node has none, so the depth equals the
    // node count. The JSON itself stays shallow, so only a check of the node links can refuse it.
    nodes += std::string(i ? "," : "") + (i + 1 < deep ? "{\"children\":[" + std::to_string(i + 1) + "]}" : "{}");
  }
  folder.write("chain.gltf",
               "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes + "]}");
  expectRefused(folder.file("chain.gltf"), "nest deeper");
  // Nodes 0 and 1 are each other's child. A walk down the children would never end, so this has a
  // reason of its own.
  folder.write(
      "loop.gltf",
      "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"children\":[1]},"
      "{\"children\":[0]}]}");
  expectRefused(folder.file("loop.gltf"), "within themselves");
  // Here the JSON syntax is deep and there are no nodes. The brackets sit in extras, which shows
  // that the whole text is checked and not just the node list.
  folder.write("deep.gltf",
               "{\"asset\":{\"version\":\"2.0\"},\"extras\":" + std::string(deep, '[') + std::string(deep, ']') + "}");
  expectRefused(folder.file("deep.gltf"), "nests deeper");
  std::string opening, closing;
  for (int i = 0; i < deep; ++i) opening += "<node>", closing += "</node>";
  folder.write("deep.dae",
               "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><library_visual_scenes><visual_scene id=\"S\">" +
                   opening + closing + "</visual_scene></library_visual_scenes></COLLADA>");
  expectRefused(folder.file("deep.dae"), "nests deeper");
  std::string scopes;
  for (int i = 0; i < deep; ++i) scopes += "A: {\n";
  folder.write("deep.fbx", "; FBX 7.4.0 project file\n" + scopes + std::string(deep, '}') + "\n");
  expectRefused(folder.file("deep.fbx"), "nests deeper");
  std::string models, connections;
  // Each connection names the child first and then its parent: model 100 hangs from 0, the root,
  // model 101 from 100, and so on. The braces stay shallow, so the depth lies only in the
  // connections.
  for (int i = 0; i < deep; ++i) {
    models += "\tModel: " + std::to_string(100 + i) + ", \"Model::M" + std::to_string(i) + "\", \"Null\" {\n\t}\n";
    connections += "\tC: \"OO\"," + std::to_string(100 + i) + "," + std::to_string(i ? 99 + i : 0) + "\n";
  }
  folder.write("chain.fbx", "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nObjects:  {\n" +
                                models + "}\nConnections:  {\n" + connections + "}\n");
  expectRefused(folder.file("chain.fbx"), "objects that nest deeper");
}

// The counterpart of the refusals: exactly 1000 levels must pass both the preflight and assimp. It
// guards against a check that is off by one and against a bound too high for assimp to survive.
TEST(BadInput, NestingWithinTheBoundIsRead) {
  TemporaryFolder folder;
  const int deep = HostScene::kDeepestNesting;
  std::string nodes;
  for (int i = 0; i < deep; ++i) {
    nodes += std::string(i ? "," : "") + (i + 1 < deep ? "{\"children\":[" + std::to_string(i + 1) + "]}" : "{}");
  }
  folder.write("chain.gltf",
               "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes + "]}");
  HostScene::Reading reading = HostScene::read(folder.file("chain.gltf"));
  ASSERT_TRUE(reading.scene) << reading.error;
  EXPECT_EQ(reading.scene->nodes.size(), static_cast<size_t>(deep));
  // The last node has index 999 and its parent 998, which is deep - 2, so the chain arrived whole
  // and in order.
  EXPECT_EQ(reading.scene->nodes.back().parent, deep - 2);
}

}  // namespace

namespace {

// The fuzz corpus's files that assimp's COLLADA loader dies on (of SIGSEGV and SIGABRT; under the sanitizer both
// abort), each a package model with one value changed: the first byte chooses the fuzz target's extension, the
// rest is the file.
const char* const kCrashing[] = {"collada_positions_counted_empty", "collada_interpolation_given_as_input"};

TEST(BadInput, AReaderThatDiesInTheGuardedReadIsAnErrorNamingTheFileAndTheSignal) {
  TemporaryFolder folder;
  for (const char* crashing : kCrashing) {
    SCOPED_TRACE(crashing);
    const std::string bytes = contentsOf(std::string(HOSTSCENE_FUZZ_CORPUS) + "/" + crashing);
    // Without at least one byte after the first, the file would be empty and refused for that, and
    // the loader would never run.
    ASSERT_GT(bytes.size(), 1u);
    folder.write("scene.dae", bytes.substr(1));
    const HostScene::Reading reading = HostScene::readGuarded(folder.file("scene.dae"));
    EXPECT_FALSE(reading.scene);
    EXPECT_EQ(reading.error.rfind(folder.file("scene.dae") + ": the scene reader died on the file, of signal SIG", 0),
              0u)
        << reading.error;
    // The error has to stay on one line, whatever the dying reader printed.
    EXPECT_EQ(reading.error.find('\n'), std::string::npos);
  }
  // After two deaths the test process must still be able to read a good file, and the scene has to
  // come through the guard.
  const HostScene::Reading good = HostScene::readGuarded(writeGltf(folder));
  EXPECT_TRUE(good.scene) << good.error;
  const HostScene::Reading missing = HostScene::readGuarded(folder.file("missing.gltf"));
  EXPECT_FALSE(missing.scene);
  // A plain failure keeps the text that read gives it, with nothing added by the guard.
  EXPECT_EQ(missing.error, folder.file("missing.gltf") + ": No such file or directory");
}

}  // namespace
