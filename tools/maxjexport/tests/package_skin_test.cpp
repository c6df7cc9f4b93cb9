// The package's skinned glTF model exported by jmaxhost with a zone: as the file stands its mesh holds the
// skeleton, whose bones the walk never reaches below a skin, so the skin is left with the pending warning;
// rearranged as a rig (mesh and skeleton side by side under a heart, with a camera and a lamp beside), the
// skin lies in the heart's cluster with weights that add up to 1 on every wedge, the cluster has its instance,
// the joint's rotation its track, and the viewer shows the skin.
#include <gtest/gtest.h>
#include <math.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "export_fixture.h"
#include "jkit_testing/png_reader.h"
#include "jkit_testing/program_location.h"
#include "jserver/animation.h"
#include "jserver/cluster.h"
#include "jserver/cluster_instance.h"
#include "jserver/database.h"
#include "jserver/skin.h"
#include "package_rig.h"
#include "program_run.h"
#include "props_testing.h"

namespace {

using MaxHostTesting::ProgramRun;
using MaxHostTesting::readFile;
using MaxHostTesting::runProgram;
using MaxHostTesting::withoutLibraryLines;

using ExportTesting::kSkinnedModel;

class PackageSkin : public testing::Test {
 protected:
  void SetUp() override { folder_.write("base.j", readFile(JEXPORT7_TEST_BASE)); }
  std::string path(const std::string& name) const { return folder_.file(name); }
  ProgramRun run(const std::vector<std::string>& arguments) {
    ProgramRun done = runProgram(arguments, folder_.path());
    done.err = withoutLibraryLines(done.err);
    return done;
  }
  ProgramRun exportModel(const std::string& model, const std::string& output) {
    return run({JMAXHOST_PROGRAM, "--batch", "--prop", "DoBatchExport=", "--prop", "JBaseFilename=" + path("base.j"),
                "--zone", "ZONE_Pkg", model, path(output)});
  }
  std::vector<std::string> warningsAndErrors() const {
    std::vector<std::string> lines;
    for (const std::string& line : ExportTesting::exporterLines(path("JExport.log"))) {
      if (line.rfind("warning|", 0) == 0 || line.rfind("error|", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  PropsTesting::TemporaryFolder folder_;
};

TEST_F(PackageSkin, AsTheFileStandsTheSkinWaitsForItsBonesAndIsLeftWithTheWarning) {
  const ProgramRun exported = exportModel(kSkinnedModel, "model.j");
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(warningsAndErrors(), (std::vector<std::string>{
                                     "warning|exporter|No valid cameras found in scene.",
                                     "warning|exporter|No valid lights found in scene.",
                                     "warning|exporter|Skin 'nodes[0]' not exported - no heart holds all of its bones"}));
  J::Database database = J::Database::open(path("model.j").c_str(), J::Database::kRead);
  ASSERT_TRUE(database.valid());
  EXPECT_FALSE(J::Skin::find("nodes[0]", database).valid());
}

TEST_F(PackageSkin, RearrangedAsARigTheSkinLiesInTheHeartsClusterAndIsShown) {
  folder_.write("rig.gltf", ExportTesting::packageRig());
  const ProgramRun exported = exportModel(path("rig.gltf"), "rig.j");
  ASSERT_EQ(exported.status, 0) << exported.err;
  for (const std::string& line : warningsAndErrors()) EXPECT_NE(line.rfind("error|", 0), 0u) << line;
  {
    J::Database database = J::Database::open(path("rig.j").c_str(), J::Database::kRead);
    ASSERT_TRUE(database.valid());
    const J::Cluster cluster = J::Cluster::find("HEART_Rig", database);
    ASSERT_TRUE(cluster.valid());
    const J::List attached = cluster.transforms().geoms();
    J::Skin skin;
    for (unsigned int g = 0; g < attached.size() && !skin.valid(); ++g) skin = J::Skin::cast(attached.at(g));
    ASSERT_TRUE(skin.valid()) << "on the heart's own transform";
    EXPECT_STREQ(skin.name(), "nodes[0]");
    EXPECT_EQ(skin.triangleCount(), 8u);
    EXPECT_EQ(skin.wedgeCount(), 10u);
    std::set<unsigned int> joints;
    for (J::WedgeIterator w = skin.wedges(); w.valid(); w.next()) {
      float sum = 0;
      for (unsigned int entry = 0; entry < J::Skin::kJointsPerWedge; ++entry) {
        sum += skin.weight(w.index(), entry);
        if (skin.weight(w.index(), entry) > 0) joints.insert(skin.joint(w.index(), entry));
      }
      EXPECT_NEAR(sum, 1.0f, 1e-5) << "wedge " << w.index();
    }
    ASSERT_EQ(joints.size(), 2u) << "the two joints of the file";
    for (unsigned int joint : joints) EXPECT_LT(joint, cluster.transformCount());
    EXPECT_TRUE(J::ClusterInstance::find("HEART_Rig", database).valid());
    // The second joint turns: its transform's rotation track holds the keys.
    const J::Animation animation = J::Animation::find("HEART_Rig", database);
    ASSERT_TRUE(animation.valid());
    std::vector<unsigned int> turning;
    for (unsigned int t = 0; t < animation.trackCount(); ++t) {
      if (animation.trackSize(t) > 1) turning.push_back(t);
    }
    ASSERT_EQ(turning.size(), 1u);
    EXPECT_EQ(turning[0] % 3, 1u);
    EXPECT_TRUE(animation.quaternionTrack(turning[0]));
    EXPECT_EQ(joints.count(turning[0] / 3), 1u) << "a joint of the skin";
  }

  const ProgramRun viewed = run({JVIEW_PROGRAM, "-jheadless", "-jstep", "0.25", "-jticks", "8", "-jkeys",
                                 "2+0x77,2-0x77", "-jscreenshot", "shot.png", "-g", "160", "120", "-s", "-l", "-c",
                                 "camera", "rig.j"});
  ASSERT_EQ(viewed.status, 0) << viewed.err;
  const JkitTesting::Picture picture = JkitTesting::readPng(path("shot.png"));
  ASSERT_EQ(picture.width, 160u);
  // The lit skin stands in the middle of the view, the clear colour round it.
  unsigned int lit = 0;
  for (unsigned int y = 40; y < 80; ++y) {
    for (unsigned int x = 70; x < 90; ++x) lit += (picture.at(x, y) & 0xFF) > 150 ? 1 : 0;
  }
  EXPECT_GT(lit, 700u) << "of 800 pixels about the middle";
  EXPECT_EQ(picture.at(2, 2), 0xFF000000u);
  EXPECT_EQ(picture.at(157, 2), 0xFF000000u);
}

}  // namespace
