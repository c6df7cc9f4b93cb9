// Hearts over glTF scenes: opened by the first animated or heart-named transform of each top-level hierarchy
// and joined by the animated transforms below it; the separate heart animation of relative hearts; the
// animation, bundle and target of each heart, its markups and control points given to the target.
#include <gtest/gtest.h>

#include "heart_scene.h"
#include "jgamedev/animation_target.h"
#include "jserver/list.h"

namespace {

using MayaExportTesting::HeartTest;
using MayaExportTesting::linesWith;
using MayaExportTesting::moving;
using MayaExportTesting::node;

// The names are copied into strings, so that the lists compare by their text and not by pointer.
std::vector<std::string> transformNames(const HeartRecord& heart) {
  std::vector<std::string> names;
  for (const SampledTransform& sampled : heart.transforms) names.push_back(static_cast<const char*>(sampled.name));
  return names;
}

// Lists the markups that the target gives out, as name and index, in the target's order. A null
// target gives an empty list, so a test fails on the comparison instead of crashing.
std::vector<std::pair<std::string, int>> markupsOf(GameDev::HeartAnimationTarget* target) {
  std::vector<std::pair<std::string, int>> markups;
  for (unsigned int m = 0; target && m < target->markupCount(); ++m) {
    const char* name = nullptr;
    int index = -1;
    if (target->markup(m, &name, &index)) markups.emplace_back(name, index);
  }
  return markups;
}

TEST_F(HeartTest, EachTopLevelHierarchyOpensItsOwnHeartAtItsFirstAnimatedOrHeartNamedTransform) {
  // The number is the parent's place in this list: paw has parent 1, the leg, and tail has parent
  // 4, the cat. Of the ten nodes "dogheartx" and "still" open no heart, as they do not move and
  // their names do not count as heart names.
  open({node("dog"), node("leg", 0), moving(node("paw", 1)), moving(node("toe", 2)), moving(node("cat")),
        moving(node("tail", 4)), node("dogheart"), node("dogheartabs"), node("dogheartx"), node("still")});
  const std::vector<std::string> said = exportHearts();
  // The loop below indexes four hearts, so a wrong count has to stop the test here.
  ASSERT_EQ(builder_.hearts.size(), 4u);
  const struct {
    const char* group;
    std::vector<std::string> transforms;
    int relative;
  } expected[] = {{"paw", {"paw", "toe"}, 0}, {"cat", {"cat", "tail"}, 0}, {"dogheart", {"dogheart"}, 1},
                  {"dogheartabs", {"dogheartabs"}, 0}};
  for (size_t h = 0; h < 4; ++h) {
    const HeartRecord& heart = builder_.hearts[h];
    SCOPED_TRACE(expected[h].group);
    EXPECT_STREQ(heart.group.name(), expected[h].group);
    EXPECT_EQ(transformNames(heart), expected[h].transforms);
    EXPECT_EQ(heart.transforms[0].relative, expected[h].relative);
    EXPECT_TRUE(heart.animation.valid());
    EXPECT_STREQ(heart.animation.name(), expected[h].group);
    ASSERT_TRUE(heart.bundle.valid()) << "no cluster, so a bundle";
    // A separate animation takes the heart's own transform out of the bundle. Paw, with two
    // transforms and no separate animation, has two entries; dogheart, with one transform that
    // went elsewhere, has none.
    EXPECT_EQ(heart.bundle.entryCount(), heart.transforms.size() - (heart.heartAnimation.valid() ? 1 : 0));
    EXPECT_NE(heart.target, nullptr);
    // The relative heart, the one with a separate animation, has one more asset on its group than
    // the others.
    EXPECT_EQ(heart.group.assets().size(), expected[h].relative ? 3u : 2u);
  }
  EXPECT_EQ(builder_.hearts[0].transforms[0].path.fullPathName(), "|dog|leg|paw") << "the grandchild opened it";
  EXPECT_EQ(linesWith(said, "info|exporter|Adding paw"), 1u);

  // Without a cluster only a relative heart keeps its own transform in a separate animation.
  EXPECT_EQ(builder_.hearts[2].ownRecord, 0);
  const J::Animation separate = J::Animation::find("dogheart_heartAnimRel");
  ASSERT_TRUE(separate.valid());
  EXPECT_TRUE(builder_.hearts[2].heartAnimation == separate);
  // The value -1 means that the heart has no record of its own set apart; otherwise it is an index
  // into its transforms, 0 for dogheart above.
  for (const int h : {0, 1, 3}) EXPECT_EQ(builder_.hearts[static_cast<size_t>(h)].ownRecord, -1) << h;
  for (const char* none : {"dogheartabs_heartAnim", "dogheartabs_heartAnimRel", "paw_heartAnim", "cat_heartAnim"}) {
    EXPECT_FALSE(J::Animation::find(none).valid()) << none;
  }
}

TEST_F(HeartTest, TheHeartSeparateSwitchAndTheSegmentsReachTheSeparateAnimation) {
  open({moving(node("birdheart")), moving(node("wing", 0)), moving(node("fishheart"))});
  // The two lines use both separators, a colon and an equals sign, and both forms of a range,
  // "0-30" and "10, 20".
  writeParameters("birdheart", "fly: 0-30\nglide = 10, 20\n");
  writeParameters("fishheart", "heartSeparate: no\nswim: 0-15\n");
  const std::vector<std::string> said = exportHearts();
  ASSERT_EQ(builder_.hearts.size(), 2u);
  const J::Animation bird = J::Animation::find("birdheart_heartAnimRel");
  ASSERT_TRUE(bird.valid());
  ASSERT_EQ(bird.segmentCount(), 2u);
  J::Text name;
  float start = 0, end = 0;
  // Segments count from 0 in the order of the file, so 1 is "glide". The call returns 0 when it
  // succeeds.
  ASSERT_EQ(bird.getSegment(1, name, start, end), 0u);
  EXPECT_STREQ(name, "glide");
  // Segment times are in seconds: frames 10 and 20 at 30 frames a second give about 0.333 and
  // 0.667.
  EXPECT_NEAR(start, 10.0 / 30, 1e-6);
  EXPECT_NEAR(end, 20.0 / 30, 1e-6);
  // The heart's own keys go into the separate animation, its bundle holds the wing alone: each has its samples
  // at frames 0 and 30 and keys at the segment times 10 and 20.
  EXPECT_EQ(bird.trackSize(0), 4u);
  EXPECT_EQ(builder_.hearts[0].bundle.entryCount(), 1u);
  EXPECT_EQ(builder_.hearts[0].animation.trackSize(0), 4u);
  // The name would give this heart a separate relative animation, as it does the bird's;
  // "heartSeparate: no" in its file prevents that, so its transform is not set apart either.
  EXPECT_FALSE(J::Animation::find("fishheart_heartAnimRel").valid());
  EXPECT_EQ(builder_.hearts[1].ownRecord, -1);
  EXPECT_EQ(linesWith(said, "info|exporter|Setting separate heart animation to 'no'"), 1u);
}

TEST_F(HeartTest, MarkupsReachTheTargetByBundleEntryAndAControlPointTakesTheGroupsChildren) {
  open({moving(node("cat")), moving(node("tail", 0)), moving(node("tip", 1)), node("ear", 0)});
  writeParameters("cat", "markup = end, tip\ncontrolpoint: grip, tail\nbindpoint = hear, ear\n");
  exportHearts();
  ASSERT_EQ(builder_.hearts.size(), 1u);
  const HeartRecord& heart = builder_.hearts[0];
  // All three lines are kept on the record, the control point and the bind point included,
  // although only one of them reaches the target below.
  ASSERT_EQ(heart.markups.size(), 3u);
  const J::Group grip = J::Group::find("tail_controlpoint");
  ASSERT_TRUE(grip.valid());
  // The control point is put in between: the tail's child, the tip, now hangs below the new group.
  EXPECT_EQ(J::Group::find("tip").parent(), grip);
  // "end" names the tip, the bundle's third entry; the control point and the ear are in no entry.
  EXPECT_EQ(markupsOf(heart.target), (std::vector<std::pair<std::string, int>>{{"end", 2}}));
}

TEST_F(HeartTest, WithAClusterTheMarkupsTakeTheClustersTransformIndicesAndTheHeartItsSeparateAnimation) {
  // Nothing here moves or has a heart name, so the test fills in the heart's record itself and
  // calls the steps of the export one at a time.
  open({node("horse"), node("neck", 0), node("head", 1)});
  writeParameters("horse", "markup = nose, head\ncontrolpoint = reins, neck\n");
  // The scene has to be exported first, as the record and its markups refer to groups that must
  // already be in the database.
  ASSERT_TRUE(exportScene(builder_));
  HeartRecord heart;
  heart.group = J::Group::find("horse");
  builder_.addSampledTransform(heart.group, "horse", MayaExportTesting::pathTo("horse"), 0, heart.transforms);
  // The horse was just added as the first transform, so its own record is index 0.
  heart.ownRecord = 0;
  // The markups are read before the cluster is made, so that the groups they name are on the
  // record when the cluster is built and can be given transform indices in it.
  builder_.readMarkups("horse.txt", heart);
  ASSERT_EQ(heart.groups.size(), 3u);
  builder_.createHeartCluster(heart);
  ASSERT_TRUE(heart.cluster.valid());
  ASSERT_EQ(builder_.exportHeartAnimation("horse.txt", heart), 0u);
  EXPECT_FALSE(heart.bundle.valid()) << "a heart with a cluster has no bundle";
  EXPECT_TRUE(J::Animation::find("horse_heartAnim").valid()) << "a cluster makes the separate animation";
  const auto markups = markupsOf(heart.target);
  ASSERT_EQ(markups.size(), 2u);
  EXPECT_EQ(markups[0], std::make_pair(std::string("nose"), heart.converter->transformIndex(J::Group::find("head"))));
  EXPECT_EQ(markups[1],
            std::make_pair(std::string("reins"), heart.converter->transformIndex(J::Group::find("neck_controlpoint"))));
  // The comparison above would also hold if the lookup failed with the same negative number on
  // both sides; this rules that out for the control point.
  EXPECT_GE(markups[1].second, 0);
}

}  // namespace
