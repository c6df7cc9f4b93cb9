// The five builds for the host releases: each plug-in's answers with its own version word, jexport7 and
// jexport6 making the same database of a scene, jexport (release 3) exporting skinned meshes as plain meshes
// and vertex colours without alpha, and the map-directory queries of each release's SDK.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "export_fixture.h"
#include "jkit_testing/child_process.h"
#include "jkit_testing/program_location.h"
#include "jserver/animation.h"
#include "jserver/cluster.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/mesh.h"
#include "jserver/object_iterator.h"
#include "jserver/skin.h"
#include "level_scene.h"
#include "maxsdk/host_state.h"
#include "maxsdk/plugin_library.h"
#include "package_rig.h"
#include "props_testing.h"
#include "walk_testing.h"

namespace {

using MaxHostTesting::ProgramRun;
using MaxHostTesting::readFile;
using MaxHostTesting::runProgram;
using MaxHostTesting::withoutLibraryLines;

// Runs the plug-in builds one at a time and compares what each leaves behind. Three of the tests
// start the host program as a process of its own in the fixture's folder, where base.j already
// lies, and read its output, its log or the database it wrote. The test of the directory queries
// needs counters inside the host, so it runs a test of this same program in a child, passing the
// plug-in and the folder in two environment variables. The BuildsChild tests then load that
// plug-in themselves, export one scene and read the counters.
const char* const kChildPlugin = "JEXPORT_BUILDS_TEST_PLUGIN";
const char* const kChildFolder = "JEXPORT_BUILDS_TEST_FOLDER";

// A failed run is recorded but does not stop the test; whatever was printed is still returned for
// the caller to compare.
std::string describe(const std::string& plugin, const std::string& folder) {
  const ProgramRun run = runProgram({JMAXHOST_PROGRAM, "--plugin", plugin, "--describe"}, folder);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// Five significant digits hide small rounding differences between two exports: 1.000001 and 1 both
// print as "1".
std::string text(const Maths::Vec3<float>& v) {
  std::ostringstream out;
  out.precision(5);
  out << v.x << "," << v.y << "," << v.z;
  return out.str();
}

// What the database holds, object by object through the run time: names and kinds, group placements, the
// counts of meshes and skins and every weight of a skin, clusters with their transforms, animations with their
// tracks.
std::vector<std::string> contents(const std::string& path) {
  J::Database database = J::Database::open(path.c_str(), J::Database::kRead);
  EXPECT_TRUE(database.valid()) << path;
  std::vector<std::string> lines;
  // The order of this list is the order of the lines, so two results can be compared element by
  // element.
  const unsigned int kinds[] = {J::Zone::classType(),    J::Group::classType(),   J::Mesh::classType(),
                                J::Skin::classType(),    J::Cluster::classType(), J::ClusterInstance::classType(),
                                J::Animation::classType(), J::Shader::classType(), J::Light::classType(),
                                J::Camera::classType()};
  for (unsigned int kind : kinds) {
    for (J::ObjectIterator it = J::ObjectIterator::create(kind, database); it.valid(); it.next()) {
      const J::Object object = it.current();
      // Class number, space, name: the skinned-rig test searches for this prefix, so the format
      // has to stay in step with it.
      std::string line = std::to_string(kind) + " " + static_cast<const char*>(object.name());
      if (const J::Group group = J::Group::cast(object); group.valid()) {
        // Only the position goes into the line; a difference in a group's rotation or scale would
        // not show.
        line += " at " + text(group.position(J::Group()));
      }
      if (const J::Mesh mesh = J::Mesh::cast(object); mesh.valid()) {
        line += " " + std::to_string(mesh.triangleCount()) + "/" + std::to_string(mesh.wedgeCount());
      }
      if (const J::Skin skin = J::Skin::cast(object); skin.valid()) {
        line += " " + std::to_string(skin.triangleCount()) + "/" + std::to_string(skin.wedgeCount());
        for (J::WedgeIterator w = skin.wedges(); w.valid(); w.next()) {
          // Each joint slot is written with its weight, whatever the weight is, so the same
          // influences in another slot order count as a difference.
          for (unsigned int e = 0; e < J::Skin::kJointsPerWedge; ++e) {
            line += " " + std::to_string(skin.joint(w.index(), e)) + ":" + std::to_string(skin.weight(w.index(), e));
          }
        }
      }
      if (const J::Cluster cluster = J::Cluster::cast(object); cluster.valid()) {
        for (J::TransformIterator t = cluster.transforms(); t.valid(); t.next()) {
          // A cluster's transform is reduced to its position and the number of its geoms.
          line += " [" + text(t.position()) + " " + std::to_string(t.geoms().size()) + "]";
        }
      }
      if (const J::Animation animation = J::Animation::cast(object); animation.valid()) {
        // Track sizes are compared, not the values in the tracks.
        for (unsigned int t = 0; t < animation.trackCount(); ++t) line += " " + std::to_string(animation.trackSize(t));
      }
      lines.push_back(line);
    }
  }
  return lines;
}

// A triangle whose three corners are red at half alpha, in the zone "ZONE_A".
std::string translucentTriangle() {
  const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const float colours[] = {1, 0, 0, 0.5f, 1, 0, 0, 0.5f, 1, 0, 0, 0.5f};
  // Positions come first and take 3 x 3 x 4 = 36 bytes, the colours 3 x 4 x 4 = 48. The offsets,
  // lengths and the total of 84 in the JSON below are fixed to these sizes.
  std::string buffer(reinterpret_cast<const char*>(positions), sizeof positions);
  buffer.append(reinterpret_cast<const char*>(colours), sizeof colours);
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
         "\"nodes\":[{\"name\":\"ZONE_A\",\"children\":[1]},{\"name\":\"Glass\",\"mesh\":0}],"
         "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"COLOR_0\":1}}]}],"
         "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"min\":[0,0,0],"
         "\"max\":[1,1,0]},{\"bufferView\":1,\"componentType\":5126,\"count\":3,\"type\":\"VEC4\"}],"
         "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":36},"
         "{\"buffer\":0,\"byteOffset\":36,\"byteLength\":48}],"
         "\"buffers\":[{\"byteLength\":84,\"uri\":\"data:application/octet-stream;base64," +
         WalkTesting::base64(buffer) + "\"}]}";
}

// googletest makes a new fixture for each test, so every test has its own folder and exports in
// one cannot meet files left by another.
class Builds : public testing::Test {
 protected:
  // All the builds export against this same base file, which keeps differences between their
  // results down to the plug-ins.
  void SetUp() override { folder_.write("base.j", readFile(JEXPORT7_TEST_BASE)); }
  std::string path(const std::string& name) const { return folder_.file(name); }
  // Exports the scene file through the plug-in, its top-level nodes under the zone when one is named; the lines
  // its log holds.
  std::vector<std::string> exportWith(const std::string& plugin, const std::string& scene, const std::string& output,
                                      const std::string& zone = "") {
    std::vector<std::string> arguments{JMAXHOST_PROGRAM, "--plugin", plugin, "--batch", "--prop", "DoBatchExport=",
                                       "--prop", "JBaseFilename=" + path("base.j")};
    // With no name given the option is left out, as for a scene that brings its own zone, such as
    // the glass triangle's ZONE_A.
    if (!zone.empty()) arguments.insert(arguments.end(), {"--zone", zone});
    arguments.insert(arguments.end(), {path(scene), path(output)});
    // The program runs inside the folder, and its log is read from there once it has ended.
    const ProgramRun run = runProgram(arguments, folder_.path());
    EXPECT_EQ(run.status, 0) << withoutLibraryLines(run.err);
    return ExportTesting::exporterLines(path("JExport.log"));
  }

  PropsTesting::TemporaryFolder folder_;
};

TEST_F(Builds, EachPluginAnswersWithItsOwnVersionWord) {
  const std::string reference = describe(JEXPORT7_PLUGIN, folder_.path());
  // Checked first because the replacement below changes nothing when this word is absent, and the
  // comparisons would then be against the wrong text.
  ASSERT_NE(reference.find("LibVersion: 0x1B580D00\n"), std::string::npos) << reference;
  const std::pair<const char*, const char*> builds[] = {{JEXPORT6_PLUGIN, "0x17700D00"},
                                                        {JEXPORT5_PLUGIN, "0x13880800"},
                                                        {JEXPORT4_PLUGIN, "0x0FA00800"},
                                                        {JEXPORT3_PLUGIN, "0x0BB80700"}};
  for (const auto& [plugin, word] : builds) {
    SCOPED_TRACE(plugin);
    // The whole description has to match, not just the word: for jexport6 the expected text is
    // jexport7's with 0x17700D00 in place of 0x1B580D00.
    EXPECT_EQ(describe(plugin, folder_.path()),
              std::regex_replace(reference, std::regex("LibVersion: 0x1B580D00"), std::string("LibVersion: ") + word));
  }
}

TEST_F(Builds, Jexport7AndJexport6MakeTheSameDatabaseOfASkinnedRig) {
  folder_.write("rig.gltf", ExportTesting::packageRig());
  exportWith(JEXPORT7_PLUGIN, "rig.gltf", "rig7.j", "ZONE_Pkg");
  const std::vector<std::string> made7 = contents(path("rig7.j"));
  exportWith(JEXPORT6_PLUGIN, "rig.gltf", "rig6.j", "ZONE_Pkg");
  EXPECT_EQ(contents(path("rig6.j")), made7);
  // Two empty lists would also be equal, so the comparison means something only when the export
  // produced a fair number of objects.
  ASSERT_GT(made7.size(), 8u);
  // The space at the end closes the name, and rfind at position 0 accepts the text only at the
  // start of a line.
  const std::string skin = std::to_string(J::Skin::classType()) + " nodes[0] ";
  EXPECT_EQ(std::count_if(made7.begin(), made7.end(), [&](const std::string& line) { return line.rfind(skin, 0) == 0; }),
            1);
}

TEST_F(Builds, Jexport3ExportsASkinnedMeshAsAPlainMeshAndNoVertexAlpha) {
  folder_.write("rig.gltf", ExportTesting::packageRig());
  const std::vector<std::string> lines = exportWith(JEXPORT3_PLUGIN, "rig.gltf", "rig.j", "ZONE_Pkg");
  // The log is searched as well as the database, so skin work that left no object behind would
  // still be noticed.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("Joint Histogram"), std::string::npos);
    EXPECT_EQ(line.find("Skin '"), std::string::npos) << line;
  }
  {
    J::Database database = J::Database::open(path("rig.j").c_str(), J::Database::kRead);
    ASSERT_TRUE(database.valid());
    EXPECT_EQ(J::Mesh::find("nodes[0]", database).triangleCount(), 8u);
    EXPECT_FALSE(J::Skin::find("nodes[0]", database).valid());
    EXPECT_FALSE(J::Cluster::find("HEART_Rig", database).valid()) << "a heart's end makes no skin and no cluster";
    EXPECT_TRUE(J::Group::find("nodes[2]", database).valid());
  }

  folder_.write("glass.gltf", translucentTriangle());
  // Half alpha is 0.5 x 255 = 127.5, so with the tolerance of 1.0 both 127 and 128 pass for
  // jexport7. For jexport3 the corners have to come out opaque, at 254 or 255.
  const std::pair<const char*, unsigned int> builds[] = {{JEXPORT7_PLUGIN, 128}, {JEXPORT3_PLUGIN, 255}};
  for (const auto& [plugin, alpha] : builds) {
    SCOPED_TRACE(plugin);
    // Both builds write to glass.j, so each result has to be read within its own pass, before the
    // next export replaces it.
    exportWith(plugin, "glass.gltf", "glass.j");
    J::Database database = J::Database::open(path("glass.j").c_str(), J::Database::kRead);
    const J::Mesh glass = J::Mesh::find("Glass", database);
    // Fatal on purpose: with no wedges the loop below would check nothing and pass.
    ASSERT_EQ(glass.wedgeCount(), 3u);
    for (J::WedgeIterator w = glass.wedges(); w.valid(); w.next()) {
      EXPECT_EQ(w.color().red(), 255u);
      EXPECT_EQ(w.color().green(), 0u);
      EXPECT_NEAR(static_cast<double>(w.color().alpha()), alpha, 1.0);
    }
  }
}

TEST_F(Builds, ReleasesBeforeSixAskForTheMapDirectoriesWithoutAKind) {
  const std::pair<const char*, bool> builds[] = {{JEXPORT7_PLUGIN, true}, {JEXPORT6_PLUGIN, true},
                                                 {JEXPORT5_PLUGIN, false}, {JEXPORT4_PLUGIN, false},
                                                 {JEXPORT3_PLUGIN, false}};
  for (const auto& [plugin, withKind] : builds) {
    SCOPED_TRACE(plugin);
    // These strings must follow any renaming of the two child tests, since they select the one to
    // run.
    const char* filter = withKind ? "BuildsChild.TheMapDirectoriesAreAskedWithAKind"
                                  : "BuildsChild.TheMapDirectoriesAreAskedWithoutAKind";
    // One child for each build keeps the plug-ins apart: each set of counts comes from a process
    // that loaded a single plug-in. The child's exit status of 0 carries its result back.
    EXPECT_EQ(JkitTesting::runTestsInChild(filter, {std::string(kChildPlugin) + "=" + plugin,
                                                    std::string(kChildFolder) + "=" + folder_.path()}),
              0);
  }
}

// Run by the test above in a child process: a level scene exported in batch by the plug-in loaded as the host
// loads it; the host's counts of the two forms of the map-directory queries.
MaxHost::HostCalls exportLevelThroughChildPlugin() {
  // Callers check the plug-in variable first and skip without it. The folder variable has to be
  // set along with it, because a std::string cannot be built from a null pointer.
  const char* plugin = getenv(kChildPlugin);
  const char* folder = getenv(kChildFolder);
  std::string error;
  std::unique_ptr<MaxHost::PluginLibrary> library = MaxHost::PluginLibrary::load(plugin, error);
  EXPECT_TRUE(library) << error;
  // The fatal assertions of googletest need a function returning void, so a failed load is
  // recorded above and left by hand here.
  if (!library) return MaxHost::HostCalls();
  ExportTesting::LevelScene scene;
  scene.setTextProperty("DoBatchExport", "yes");
  scene.setTextProperty("JBaseFilename", std::string(folder) + "/base.j");
  // The single directory fixes the expected total of 2: one query for the count and one for the
  // directory. Adding another here would mean changing the child tests.
  scene.addMapDirectory(folder);
  scene.makeCurrent();
  // Taken after the scene is set up, so that queries made during the setup are not put down to the
  // plug-in.
  const MaxHost::HostCalls before = MaxHost::hostCalls();
  {
    // The exporter's code lives in the library, so it has to be destroyed first; the inner block
    // sees to that. FALSE tells Create that the object is not being loaded from a file.
    std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(library->classDesc(0)->Create(FALSE)));
    ExpInterface exportInterface;
    // TRUE suppresses prompts, as nobody is there to answer them, and 1 is the SDK's result for
    // success.
    EXPECT_EQ(exporter->DoExport((std::string(folder) + "/level.j").c_str(), &exportInterface, &scene, TRUE, 0), 1);
  }
  MaxHost::HostCalls asked = MaxHost::hostCalls();
  // The host counts upwards, so the export's share is the difference: 1 before and 3 after would
  // give 2.
  asked.mapDirectoriesWithKind -= before.mapDirectoriesWithKind;
  asked.mapDirectoriesWithoutKind -= before.mapDirectoriesWithoutKind;
  return asked;
}

TEST(BuildsChild, TheMapDirectoriesAreAskedWithAKind) {
  // In an ordinary run of the whole program the variable is unset and there is no plug-in to load.
  if (!getenv(kChildPlugin)) GTEST_SKIP() << "run by the parent test only";
  const MaxHost::HostCalls asked = exportLevelThroughChildPlugin();
  EXPECT_EQ(asked.mapDirectoriesWithKind, 2) << "the count and the one directory";
  // Both forms are checked, so a build that asked in the two ways at once would fail as well.
  EXPECT_EQ(asked.mapDirectoriesWithoutKind, 0);
}

TEST(BuildsChild, TheMapDirectoriesAreAskedWithoutAKind) {
  if (!getenv(kChildPlugin)) GTEST_SKIP() << "run by the parent test only";
  const MaxHost::HostCalls asked = exportLevelThroughChildPlugin();
  EXPECT_EQ(asked.mapDirectoriesWithKind, 0);
  EXPECT_EQ(asked.mapDirectoriesWithoutKind, 2) << "the count and the one directory";
}

}  // namespace
