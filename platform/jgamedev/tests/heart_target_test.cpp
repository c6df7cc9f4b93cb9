// The heart's animation target keeps its markups with the object it is attached to: a target attached to the
// same bundle after the database was saved and opened again reads them in the order they were added.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gamedev_test_support.h"
#include "jgamedev/animation_target.h"
#include "jgamedev/library.h"
#include "jserver/playback.h"

namespace {

using Markups = std::vector<std::pair<std::string, int>>;

// Collects the markups in index order. One that the target fails to hand out is left out, so it
// shows up as a shorter list in the comparisons below.
Markups markupsOf(GameDev::HeartAnimationTarget* target) {
  Markups markups;
  for (unsigned int index = 0; index < target->markupCount(); ++index) {
    const char* name = nullptr;
    int transformIndex = -1;
    if (target->markup(index, &name, &transformIndex)) markups.emplace_back(name, transformIndex);
  }
  return markups;
}

// The caller releases the target. A failed attach is recorded but the target is still returned; a
// failed creation returns null and skips the attach.
GameDev::HeartAnimationTarget* attachedTarget(const J::Object& object) {
  auto* target = GameDevTest::create<GameDev::HeartAnimationTarget>(GameDev::kHeartAnimationTargetClassId);
  if (target) {
    EXPECT_EQ(target->attach(object), Com::kOk);
  }
  return target;
}

using HeartTarget = GameDevTest::GameDevFixture;

// Three markups reach the bundle by different ways: before the attach, after it, and through a
// second target. The inner block drops the handles of the database and the bundle before the file
// is opened again.
TEST_F(HeartTarget, TheMarkupsOfABundleSurviveASaveAndAReopen) {
  {
    J::Database database = open("heart.j", J::Database::kReadModifyCreate);
    ASSERT_TRUE(database.valid());
    const J::AnimationBundle bundle = J::AnimationBundle::create("walk", database);
    ASSERT_TRUE(bundle.valid());
    GameDev::HeartAnimationTarget* early = GameDevTest::create<GameDev::HeartAnimationTarget>(
        GameDev::kHeartAnimationTargetClassId);
    ASSERT_NE(early, nullptr);
    // This markup has no object to go to yet. The attach below must carry it over to the bundle,
    // ahead of "dust".
    EXPECT_EQ(early->addMarkup("step", 0), Com::kOk) << "added before it is attached";
    EXPECT_EQ(early->attach(bundle), Com::kOk);
    EXPECT_EQ(early->addMarkup("dust", 0), Com::kOk);
    // A name with a line break is refused with an error code and must leave nothing behind: the
    // list read at the end has three entries, without this one.
    EXPECT_EQ(early->addMarkup("two\nlines", 1), Com::kInvalidArgument);
    early->release();
    // A new target on the same bundle adds to the markups that the released one left there, so
    // "tail" comes third and replaces nothing.
    GameDev::HeartAnimationTarget* later = attachedTarget(bundle);
    EXPECT_EQ(later->addMarkup("tail", 1), Com::kOk);
    later->release();
    ASSERT_EQ(database.save(), 0u);
  }
  J::Database reopened = open("heart.j", J::Database::kRead);
  ASSERT_TRUE(reopened.valid());
  GameDev::HeartAnimationTarget* target = attachedTarget(J::AnimationBundle::find("walk"));
  ASSERT_NE(target, nullptr);
  // The comparison covers order as well as content: "step" from before the attach, "dust" from
  // after it, "tail" from the second target.
  EXPECT_EQ(markupsOf(target), (Markups{{"step", 0}, {"dust", 0}, {"tail", 1}}));
  target->release();
  EXPECT_TRUE(log_.errors->lines.empty());
}

// The bundle has an empty name and lives in the transient database. Adding a markup still succeeds
// and the target lists it, but a second target attached to the same object starts with none.
TEST_F(HeartTarget, AnObjectWithoutAConceptKeepsItsMarkupsInTheTargetOnly) {
  const J::AnimationBundle unnamed = J::AnimationBundle::create("", J::Database::transient());
  GameDev::HeartAnimationTarget* target = attachedTarget(unnamed);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->addMarkup("grip", 2), Com::kOk);
  EXPECT_EQ(markupsOf(target), (Markups{{"grip", 2}}));
  target->release();
  GameDev::HeartAnimationTarget* other = attachedTarget(unnamed);
  EXPECT_TRUE(markupsOf(other).empty());
  other->release();
}

}  // namespace
