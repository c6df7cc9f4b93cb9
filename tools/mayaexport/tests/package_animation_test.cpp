// A package model with animation converted by maya65ToJ: its heart's animation and bundle read back with their
// key counts and times in seconds, and jview listing the animation.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "hostscene/read.h"
#include "hostscene/scene.h"
#include "jkit_testing/program_location.h"
#include "jserver/animation.h"
#include "jserver/database.h"
#include "jserver/group.h"
#include "jserver/playback.h"
#include "maya_fixture.h"

namespace {

using MayaExportTesting::MayaTest;
using MayaExportTesting::ProgramRun;

const char kModel[] = "/usr/share/assimp/models/Collada/box_nested_animation.dae";

std::string withoutLibraryLines(const std::string& text) {
  return std::regex_replace(text, std::regex("(info\\|utils\\|)?Loaded library '[^']*'\n"), "");
}

TEST_F(MayaTest, APackageModelsAnimationReadsBackWithItsKeysInSecondsAndJviewListsIt) {
  const ProgramRun converted = convert({"-b", path("base.j"), "-o", "pkg.j", kModel});
  ASSERT_EQ(converted.status, 0) << converted.err;
  const HostScene::Reading model = HostScene::read(kModel);
  ASSERT_TRUE(model.scene) << model.error;
  const HostScene::Node& bone = model.scene->nodes.at(HostScene::findNode(*model.scene, "Armature_Bone"));
  ASSERT_EQ(bone.rotationKeys.keys.size(), 40u);
  {
    const J::Database database = J::Database::open(path("pkg.j").c_str(), J::Database::kRead);
    ASSERT_TRUE(database.valid());
    // The bone is the heart: sampled at its 40 key times, its positions keep the three that are no straight
    // run, its rotations every one.
    const J::Animation animation = J::Animation::find("Armature_Bone", database);
    ASSERT_EQ(animation.trackCount(), 2u);
    EXPECT_EQ(animation.trackSize(0), 3u);
    EXPECT_EQ(animation.trackSize(1), 40u);
    EXPECT_TRUE(animation.quaternionTrack(1));
    EXPECT_NEAR(animation.startTime(), bone.rotationKeys.keys.front().time, 1e-5);
    EXPECT_NEAR(animation.endTime(), bone.rotationKeys.keys.back().time, 1e-5);
    for (unsigned int k = 0; k < animation.trackSize(1); ++k) {
      J::Animation::KeyType type = J::Animation::kStep;
      float time = 0;
      Maths::Vec4<float> value;
      ASSERT_TRUE(animation.getKey(1, k, type, time, value));
      EXPECT_NEAR(time, bone.rotationKeys.keys[k].time, 1e-5) << k;
    }
    const J::AnimationBundle bundle = J::AnimationBundle::find("Armature_Bone", database);
    ASSERT_EQ(bundle.entryCount(), 1u);
    J::Group group;
    unsigned int firstTrack = 9;
    ASSERT_EQ(bundle.getEntry(0, group, firstTrack), 0u);
    EXPECT_STREQ(group.name(), "Armature_Bone");
    EXPECT_EQ(firstTrack, 0u);
  }
  // m lists the animations: the heart's is the only one.
  const ProgramRun viewed = MaxHostTesting::runProgram(
      {"/usr/bin/env", "ALSOFT_DRIVERS=null", JVIEW_PROGRAM, "-z", "tempZone", "-jheadless", "-jstep", "0.25",
       "-jticks", "4", "-jkeys", "2+0x6D,2-0x6D", "pkg.j"},
      dir_);
  EXPECT_EQ(viewed.status, 0);
  EXPECT_EQ(withoutLibraryLines(viewed.err), "info|application|Animations:\ninfo|application|0 Armature_Bone\n");
}

}  // namespace
