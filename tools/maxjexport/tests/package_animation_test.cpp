// A package model with animation exported by jmaxhost into a zone: its animations, their tracks and key
// counts, and its skin in the cluster of the bone's heart, read back through the engine, and jview listing the animation and playing it in a headless run; and a
// scene whose key time the host's ticks cannot hold, which jmaxhost refuses.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "hostscene/read.h"
#include "hostscene/scene.h"
#include "jkit_testing/program_location.h"
#include "jserver/animation.h"
#include "jserver/cluster.h"
#include "jserver/cluster_instance.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/object_iterator.h"
#include "jserver/playback.h"
#include "jserver/skin.h"
#include "program_run.h"
#include "walk_testing.h"

namespace {

using MaxHostTesting::ProgramRun;
using MaxHostTesting::readFile;
using MaxHostTesting::runProgram;

const char kModel[] = "/usr/share/assimp/models/Collada/box_nested_animation.dae";

std::string withoutLibraryLines(const std::string& text) {
  return std::regex_replace(text, std::regex("(info\\|utils\\|)?Loaded library '[^']*'\n"), "");
}

// A track's number and its count of keys.
struct Track {
  unsigned int track;
  unsigned int keys;
  bool operator==(const Track& other) const { return track == other.track && keys == other.keys; }
};

std::ostream& operator<<(std::ostream& out, const Track& track) { return out << track.track << ":" << track.keys; }

class PackageAnimation : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/jexport7-package-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
    std::ofstream(path("base.j"), std::ios::binary) << readFile(JEXPORT7_TEST_BASE);
  }
  void TearDown() override { ASSERT_EQ(system(("chmod -R u+w " + dir_ + " && rm -rf " + dir_).c_str()), 0); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(PackageAnimation, AnExportedModelsAnimationReadsBackAndJviewListsAndPlaysIt) {
  const ProgramRun exported =
      runProgram({JMAXHOST_PROGRAM, "--batch", "--prop", "DoBatchExport=", "--prop", "JBaseFilename=" + path("base.j"),
                  "--zone", "ZONE_Pkg", kModel, path("pkg.j")},
                 dir_);
  ASSERT_EQ(exported.status, 0) << exported.err;
  // The file moves its bone by 40 keyed matrices; the bone becomes its own heart, sampled at time 0 and at each
  // key time, and keeps its 3 position keys that are no straight run, every rotation key, and no scale.
  const HostScene::Reading model = HostScene::read(kModel);
  ASSERT_TRUE(model.scene) << model.error;
  const HostScene::Node& bone = model.scene->nodes.at(HostScene::findNode(*model.scene, "Armature_Bone"));
  ASSERT_EQ(bone.rotationKeys.keys.size(), 40u);
  {
    J::Database database = J::Database::open(path("pkg.j").c_str(), J::Database::kRead);
    ASSERT_TRUE(database.valid());
    std::vector<std::string> animations;
    for (J::ObjectIterator it = J::ObjectIterator::create(J::Animation::classType(), database); it.valid(); it.next()) {
      animations.push_back(static_cast<const char*>(it.current().name()));
    }
    // The bone is the skin's, and its own heart: the heart's cluster holds the skin, and the heart's motion is an
    // animation of its own.
    EXPECT_EQ(animations, (std::vector<std::string>{"Armature_Bone", "Armature_Bone_heartAnim"}));
    const J::Animation animation = J::Animation::find("Armature_Bone_heartAnim", database);
    std::vector<Track> tracks;
    for (unsigned int t = 0; t < animation.trackCount(); ++t) tracks.push_back({t, animation.trackSize(t)});
    EXPECT_EQ(tracks, (std::vector<Track>{{0, 3}, {1, 41}}));
    EXPECT_TRUE(animation.quaternionTrack(1));
    EXPECT_FLOAT_EQ(animation.startTime(), 0.0f);
    EXPECT_NEAR(animation.endTime(), bone.rotationKeys.keys.back().time, 1.0 / (24 * 160));
    EXPECT_FALSE(J::AnimationBundle::find("Armature_Bone", database).valid());
    const J::Cluster cluster = J::Cluster::find("Armature_Bone", database);
    ASSERT_TRUE(cluster.valid());
    const J::List geoms = cluster.transforms().geoms();
    ASSERT_EQ(geoms.size(), 1u);
    const J::Skin skin = J::Skin::cast(geoms.at(0));
    ASSERT_TRUE(skin.valid());
    EXPECT_STREQ(skin.name(), "Cube");
    EXPECT_EQ(skin.wedgeCount(), 24u);
    for (J::WedgeIterator w = skin.wedges(); w.valid(); w.next()) {
      EXPECT_EQ(skin.joint(w.index(), 0), 0u) << "the heart's own transform";
      EXPECT_FLOAT_EQ(skin.weight(w.index(), 0), 1.0f);
      EXPECT_EQ(skin.weight(w.index(), 1), 0.0f);
    }
    EXPECT_TRUE(J::ClusterInstance::find("Armature_Bone", database).valid());
  }
  // m lists it; c, 0 and return choose it, and it plays for the ticks left.
  const ProgramRun viewed =
      runProgram({"/usr/bin/env", "ALSOFT_DRIVERS=null", JVIEW_PROGRAM, "-z", "ZONE_Pkg", "-jheadless", "-jstep", "0.25",
                  "-jticks", "12", "-jkeys", "2+0x6D,2-0x6D,3+0x63,3-0x63,4+0x30,4-0x30,5+0xFF0D,5-0xFF0D", "pkg.j"},
                 dir_);
  EXPECT_EQ(viewed.status, 0);
  EXPECT_EQ(withoutLibraryLines(viewed.err),
            "info|application|Animations:\n"
            "info|application|0 Armature_Bone\n"
            "info|application|Choose Animation: \n"
            "info|application|0\n"
            "info|application|chosen 0\n");
  EXPECT_EQ(viewed.out, "");
}

TEST_F(PackageAnimation, AKeyTimeBeyondTheHostsTicksIsRefusedAndNothingIsWritten) {
  WalkTesting::writeScene(path("far.gltf"), {WalkTesting::NodeSpec("ZONE_A"),
                                             WalkTesting::NodeSpec("Drifter", 0).movedAt(0, 0, 0, 0).movedAt(1e6, 1, 0, 0)});
  const ProgramRun run = runProgram({JMAXHOST_PROGRAM, "--batch", "--prop", "DoBatchExport=", "--prop",
                                     "JBaseFilename=" + path("base.j"), path("far.gltf"), path("far.j")},
                                    dir_);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(withoutLibraryLines(run.err), "jmaxhost: " + path("far.gltf") +
                                              ": node 'Drifter': the key time 1000000 s does not fit the host's 32-bit "
                                              "ticks\n");
  EXPECT_FALSE(MaxHostTesting::exists(path("far.j")));
}

}  // namespace
