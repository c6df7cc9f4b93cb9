// Animations: key insertion and track evaluation (with and without hints, before, on, between and after keys,
// quaternion tracks the short way, zero-length segments), the edit and play counts with their refusals,
// segments, values and start and end times, and the stream form with its refusal of corrupt data.
#include "jkworld/animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using Vec4 = Maths::Vec4<float>;

// One key as the tests write it. It carries no kind, because trackOf gives each of its keys the
// kind kLinear.
struct TimedKey {
  float time;
  Vec4 value;
};

// Evaluates the track at t, handing over the powers 1, t, t², t³ that evaluate takes. The result
// starts as nines, so an evaluation that wrote nothing would show up as 9 instead of passing for a
// zero. The hint goes in and comes back changed, so a caller can carry it from one time to the
// next.
Vec4 at(const JtTrackData& track, float t, uint32_t& hint) {
  Vec4 value(9.0f, 9.0f, 9.0f, 9.0f);
  track.evaluate(Vec4(1.0f, t, t * t, t * t * t), value, hint);
  return value;
}

// Starts from kNoHint and drops the hint that comes back, so the result depends on the track and
// the time alone.
Vec4 at(const JtTrackData& track, float t) {
  uint32_t hint = JtTrackData::kNoHint;
  return at(track, t, hint);
}

// Builds a track by adding the keys in the order given. Keys with equal times would end up in
// reverse order, since addKey puts a new key in front of those with its time.
JtTrackData trackOf(const std::vector<TimedKey>& keys, bool quaternion = false) {
  JtTrackData track;
  track.quaternion(quaternion);
  for (const TimedKey& key : keys) track.addKey(JtTrackData::kLinear, key.time, key.value);
  return track;
}

// One error line, in category "world", that ends with the text.
void expectLogged(const std::vector<std::string>& lines, const std::string& text) {
  // A failed ASSERT leaves this helper but not the test that called it. It has to come first,
  // because the lines below read lines[0], which doesn't exist when nothing was logged.
  ASSERT_EQ(lines.size(), 1u) << text;
  EXPECT_NE(lines[0].find("|world|"), std::string::npos) << lines[0];
  // Taking the smaller of the two lengths keeps the start position from wrapping below zero. A
  // line of 40 characters and a text of 35 compare from position 5; a line shorter than the text
  // is compared whole and fails.
  EXPECT_EQ(lines[0].substr(lines[0].size() - std::min(lines[0].size(), text.size())), text) << lines[0];
}

void expectNear(const Vec4& actual, const Vec4& expected, const std::string& where) {
  for (unsigned int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << where << " component " << i;
}

// Checks the value and the segment left in the hint, where segment n runs from key n to key n + 1.
// An inner key belongs to the segment it starts, so t = 2 gives 1. The last key still belongs to
// the segment that ends there, and only past it does the hint become the last key's index.
TEST(TrackEvaluation, TimesOnBetweenBeforeAndAfterTheKeys) {
  const JtTrackData one = trackOf({{1.0f, Vec4(3, 4, 5, 1)}});
  const JtTrackData three = trackOf({{0.0f, Vec4(0, 0, 0, 1)}, {2.0f, Vec4(2, 4, 6, 1)}, {3.0f, Vec4(2, 0, 6, 1)}});
  struct Case {
    const JtTrackData* track;
    float t;
    Vec4 expected;
    unsigned int segment;
  };
  // At t = 0.5 the fraction is 0.5 / 2 = 0.25, and a quarter of (2, 4, 6) is (0.5, 1, 1.5). At t =
  // -1 the fraction is -0.5, which gives (-1, -2, -3). A track with one key gives that key's value
  // at each time, with segment 0.
  const Case cases[] = {
      {&one, -5.0f, Vec4(3, 4, 5, 1), 0},  {&one, 1.0f, Vec4(3, 4, 5, 1), 0},
      {&one, 7.0f, Vec4(3, 4, 5, 1), 0},   {&three, 0.0f, Vec4(0, 0, 0, 1), 0},
      {&three, 0.5f, Vec4(0.5f, 1, 1.5f, 1), 0},  {&three, 2.0f, Vec4(2, 4, 6, 1), 1},
      {&three, 2.5f, Vec4(2, 2, 6, 1), 1}, {&three, 3.0f, Vec4(2, 0, 6, 1), 1},
      {&three, 4.0f, Vec4(2, 0, 6, 1), 2},  // after the last key the last value is held
      {&three, -1.0f, Vec4(-1, -2, -3, 1), 0},  // before the first key the first segment extrapolates
  };
  for (const Case& c : cases) {
    uint32_t hint = JtTrackData::kNoHint;
    expectNear(at(*c.track, c.t, hint), c.expected, "t = " + std::to_string(c.t));
    EXPECT_EQ(hint, c.segment) << "t = " << c.t;
  }
}

// Without keys the value must still be written, as zeros over the nines that at puts there. The
// hint isn't touched: 7 goes in and 7 comes out, not 0 or kNoHint.
TEST(TrackEvaluation, AnEmptyTrackGivesZeroAndKeepsTheHint) {
  const JtTrackData empty;
  uint32_t hint = 7;
  expectNear(at(empty, 1.0f, hint), Vec4(0, 0, 0, 0), "empty");
  EXPECT_EQ(hint, 7u);
}

// The dot product of the two keys is -s, about -0.71, so the quaternion track blends towards the
// second key with its signs turned, (0, 0, s, s). The blend isn't normalised: halfway it is about
// (0, 0, 0.354, 0.854), whose length is about 0.92.
TEST(TrackEvaluation, QuaternionKeysBlendTheShortWayAndOtherKeysComponentWise) {
  const float s = std::sqrt(0.5f);
  const std::vector<TimedKey> keys = {{0.0f, Vec4(0, 0, 0, 1)}, {1.0f, Vec4(0, 0, -s, -s)}};
  const JtTrackData quaternion = trackOf(keys, true);
  const JtTrackData plain = trackOf(keys, false);
  expectNear(at(quaternion, 0.5f), Vec4(0, 0, 0.5f * s, 0.5f + 0.5f * s), "towards the negated key");
  expectNear(at(plain, 0.5f), Vec4(0, 0, -0.5f * s, 0.5f - 0.5f * s), "component-wise");
  // At t = 1 the segment is still blended, with a fraction of 1, so the turned signs show. Past
  // the key its stored value is held, and the signs jump. Both stand for the same rotation, but
  // code that compares components will see a difference.
  expectNear(at(quaternion, 1.0f), Vec4(0, 0, s, s), "at the last key the negated key");
  expectNear(at(quaternion, 2.0f), Vec4(0, 0, -s, -s), "after it the key itself");
}

// Runs through the track at several step widths with one hint carried along, next to a fresh
// search for each time. The values must agree at each step; the segments may differ just where the
// time falls exactly on a key.
TEST(TrackEvaluation, HintedRunsAgreeWithUnhintedOnesExceptOnKeys) {
  const JtTrackData track = trackOf({{0.0f, Vec4(0, 0, 0, 0)},
                                     {1.0f, Vec4(1, 0, 0, 0)},
                                     {1.5f, Vec4(1, 2, 0, 0)},
                                     {3.0f, Vec4(0, 2, 3, 0)},
                                     {3.2f, Vec4(5, 5, 5, 5)},
                                     {6.0f, Vec4(0, 0, 0, 1)}});
  // The small steps mostly stay in a segment or enter the next one. The step 1.9 visits -0.5, 1.4,
  // 3.3 and 5.2 and so jumps from segment 1 to segment 4, which the next-segment test alone can't
  // find.
  for (float step : {0.05f, 0.3f, 0.7f, 1.9f}) {
    uint32_t hint = JtTrackData::kNoHint;
    for (float t = -0.5f; t < 7.0f; t += step) {
      uint32_t fresh = JtTrackData::kNoHint;
      const Vec4 unhinted = at(track, t, fresh);
      const Vec4 hinted = at(track, t, hint);
      expectNear(hinted, unhinted, "step " + std::to_string(step) + " t " + std::to_string(t));
      // The comparison with the key times is exact on purpose: t gathers rounding errors as it is
      // summed, and a time just beside a key lies clearly in one segment, where both hints have to
      // match.
      bool onKey = false;
      for (uint32_t k = 0; k < track.keys().count(); ++k) onKey = onKey || track.keys()[k].time == t;
      if (!onKey) {
        EXPECT_EQ(hint, fresh) << "t = " << t;
      }
    }
  }
  // Exactly on an inner key the hint of the segment that ends there is kept, with f = 1.
  uint32_t hint = 0;
  expectNear(at(track, 1.0f, hint), Vec4(1, 0, 0, 0), "on key 1 with hint 0");
  EXPECT_EQ(hint, 0u);
  uint32_t fresh = JtTrackData::kNoHint;
  at(track, 1.0f, fresh);
  // Without a hint, the same time gives the segment that begins at the key, here with a fraction
  // of 0. The value is the same either way.
  EXPECT_EQ(fresh, 1u);
  // The next-segment test and the search that starts behind it.
  hint = 0;
  // 1.25 is halfway from key 1 at 1.0 to key 2 at 1.5, so the value is halfway from (1, 0, 0, 0)
  // to (1, 2, 0, 0).
  expectNear(at(track, 1.25f, hint), Vec4(1, 1, 0, 0), "next segment");
  EXPECT_EQ(hint, 1u);
  hint = 0;
  // 3.1 is halfway through segment 3, from (0, 2, 3, 0) at 3.0 to (5, 5, 5, 5) at 3.2.
  expectNear(at(track, 3.1f, hint), Vec4(2.5f, 3.5f, 4, 2.5f), "search from two on");
  EXPECT_EQ(hint, 3u);
}

// Two keys with one time make a segment whose length is zero, so the fraction can't come from a
// division by that length. Such a segment must give its second key's value, both on its time and
// before it.
TEST(TrackEvaluation, ASegmentOfZeroLengthGivesItsSecondKeysValue) {
  JtTrackData track;
  track.addKey(JtTrackData::kLinear, 0.0f, Vec4(1, 1, 1, 1));
  track.addKey(JtTrackData::kLinear, 0.0f, Vec4(2, 2, 2, 2));
  track.addKey(JtTrackData::kLinear, 1.0f, Vec4(3, 3, 3, 3));
  track.addKey(JtTrackData::kLinear, 1.0f, Vec4(4, 4, 4, 4));
  // Keys now: (0: 2), (0: 1), (1: 4), (1: 3); the newer of equal times first.
  for (float t : {-1.0f, 0.0f}) {
    uint32_t hint = JtTrackData::kNoHint;
    expectNear(at(track, t, hint), Vec4(1, 1, 1, 1), "first two keys share a time");
    EXPECT_EQ(hint, 0u);
  }
  // The inner keys bound this segment: value 1 at time 0 and value 4 at time 1, so halfway gives
  // 2.5. The outer keys, 2 and 3, play no part.
  expectNear(at(track, 0.5f), Vec4(2.5f, 2.5f, 2.5f, 2.5f), "between");
  uint32_t hint = JtTrackData::kNoHint;
  expectNear(at(track, 1.0f, hint), Vec4(3, 3, 3, 3), "last two keys share a time");
  EXPECT_EQ(hint, 2u);
  // A hint of 2 points straight at the zero-length last segment, even for times that lie before
  // it. Here the test asks only that no infinity or NaN comes out.
  for (float t : {1.0f, -3.0f, 0.0f}) {
    hint = 2;
    const Vec4 value = at(track, t, hint);
    for (unsigned int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(value[i])) << t;
  }
}

// addKey returns the index at which the key landed. Each value's x holds the number of its
// insertion, so the final order shows where equal times went: the keys at time 3 were inserted as
// 2, 3 and 6 and lie as 6, 3, 2.
TEST(TrackEvaluation, KeysAddedInAnyOrderStaySortedAndAnEqualTimeGoesInFront) {
  JtTrackData track;
  const float times[] = {5.0f, 1.0f, 3.0f, 3.0f, 0.0f, 9.0f, 3.0f};
  std::vector<unsigned int> indices;
  for (unsigned int i = 0; i < 7; ++i) {
    indices.push_back(track.addKey(JtTrackData::kLinear, times[i], Vec4(static_cast<float>(i), 0, 0, 0)));
  }
  // These are the indices at the moment of insertion; a later key in front shifts them. The 5.0
  // went in at 0 and ends at 5, so an index isn't a lasting handle to a key.
  EXPECT_EQ(indices, (std::vector<unsigned int>{0, 0, 1, 1, 0, 5, 2}));
  const float sortedTimes[] = {0, 1, 3, 3, 3, 5, 9};
  const float order[] = {4, 1, 6, 3, 2, 0, 5};
  ASSERT_EQ(track.keys().count(), 7u);
  for (unsigned int i = 0; i < 7; ++i) {
    EXPECT_EQ(track.keys()[i].time, sortedTimes[i]) << i;
    EXPECT_EQ(track.keys()[i].value.x, order[i]) << i;
  }
}

// Each test gets a new animation without tracks, neither open nor playing. Keys can be added or
// removed only between open() and close(), and the log collects the error lines that the refusals
// write.
class AnimationTest : public ::testing::Test {
 protected:
  JtProtector<JtAnimation> animation{new JtAnimation};
  LogCapture log;
};

// Adding a key to a track number beyond the end grows the count to that number plus one: track 1
// gives 2 and track 5 gives 6. The tracks in between stay empty and answer like number 6, which
// doesn't exist.
TEST_F(AnimationTest, TracksAreCreatedUpToANewNumberAndTheEmptyOnesAnswerNull) {
  ASSERT_EQ(animation->open(), 0u);
  EXPECT_EQ(animation->addKey(1, JtTrackData::kLinear, 0.0f, Vec4(1, 2, 3, 4)), 0u);
  EXPECT_EQ(animation->trackCount(), 2u);
  EXPECT_EQ(animation->addKey(5, static_cast<JtTrackData::KeyType>(7), 2.0f, Vec4(5, 6, 7, 8)), 0u);
  EXPECT_EQ(animation->trackCount(), 6u);
  for (unsigned int track : {0u, 2u, 3u, 4u, 6u}) {
    EXPECT_EQ(animation->trackData(track), nullptr) << track;
    EXPECT_EQ(animation->trackSize(track), 0u) << track;
    EXPECT_FALSE(animation->quaternionTrack(track)) << track;
  }
  ASSERT_NE(animation->trackData(5), nullptr);
  EXPECT_FALSE(animation->trackData(5)->temporary());
  JtTrackData::KeyType kind = JtTrackData::kNone;
  float time = 0.0f;
  Vec4 value(0, 0, 0, 0);
  ASSERT_TRUE(animation->getKey(5, 0, kind, time, value));
  EXPECT_EQ(static_cast<unsigned int>(kind), 7u) << "the kind is kept as given";
  EXPECT_EQ(time, 2.0f);
  EXPECT_EQ(value.w, 8.0f);
  EXPECT_FALSE(animation->getKey(5, 1, kind, time, value));
  EXPECT_FALSE(animation->getKey(9, 0, kind, time, value));
  const JtTrackData* five = animation->trackData(5);
  // Fills tracks 10 to 49, so the count reaches 50 and the list of tracks has to grow. A pointer
  // from trackData must survive this.
  for (unsigned int i = 0; i < 40; ++i) animation->addKey(10 + i, JtTrackData::kLinear, 0.0f, Vec4(0, 0, 0, 0));
  EXPECT_EQ(animation->trackData(5), five) << "a track stays where it is while tracks are added";
  EXPECT_EQ(animation->setQuaternionTrack(5, true), 0u);
  EXPECT_TRUE(animation->quaternionTrack(5));
  // 50 is one past the last track. Unlike addKey, setting the flag refuses a track that isn't
  // there instead of creating it.
  EXPECT_EQ(animation->setQuaternionTrack(50, true), 0x80000000u);
  EXPECT_EQ(animation->trackCount(), 50u) << "no growth";
  // Removing the last key makes the track answer null again, like one that never had a key. A
  // second removal then fails, as does one on a track number out of range.
  EXPECT_TRUE(animation->removeKey(5, 0));
  EXPECT_EQ(animation->trackData(5), nullptr);
  EXPECT_FALSE(animation->removeKey(5, 0));
  EXPECT_FALSE(animation->removeKey(60, 0));
  // The failures above are told by their results alone and log nothing, unlike the edits on a
  // closed animation in the next test.
  EXPECT_TRUE(log.errors->lines.empty());
}

// Each action runs on the same animation in turn, so anything that one of them changed would still
// be there for the next.
TEST_F(AnimationTest, EachRefusalLogsItsTextAndChangesNothing) {
  struct Refusal {
    const char* text;
    unsigned int (*act)(JtAnimation&);
    unsigned int result;
  };
  // addKey refuses with 0xFFFFFFFF because 0 is a valid key index. stop returns nothing, so its
  // row supplies the 0 itself and is really checked by the log line and the counts.
  const Refusal refusals[] = {
      {"can't close animation when not open", [](JtAnimation& a) { return a.close(); }, 0x80000000u},
      {"attempted to edit non-open animation",
       [](JtAnimation& a) { return a.addKey(0, JtTrackData::kLinear, 0.0f, Vec4(0, 0, 0, 0)); }, 0xFFFFFFFFu},
      {"attempted to edit non-open animation", [](JtAnimation& a) { return a.removeKey(0, 0) ? 1u : 0u; }, 0u},
      {"can't stop animation when not started",
       [](JtAnimation& a) {
         a.stop();
         return 0u;
       },
       0u},
  };
  for (const Refusal& refusal : refusals) {
    log.errors->lines.clear();
    EXPECT_EQ(refusal.act(*animation), refusal.result) << refusal.text;
    expectLogged(log.errors->lines, refusal.text);
    EXPECT_EQ(animation->openCount(), 0u);
    EXPECT_EQ(animation->playingCount(), 0u);
    EXPECT_EQ(animation->trackCount(), 0u);
  }

  animation->start();
  animation->start();
  // The line from the last refusal in the table is still in the log, and expectLogged wants
  // exactly one.
  log.errors->lines.clear();
  EXPECT_EQ(animation->open(), 0x80000000u);
  expectLogged(log.errors->lines, "can't open animation while playing");
  EXPECT_EQ(animation->openCount(), 0u);
  // There were two starts, so two stops bring the play count back to zero before the animation is
  // opened.
  animation->stop();
  animation->stop();
  ASSERT_EQ(animation->open(), 0u);
  log.errors->lines.clear();
  // start gives no result; the refusal shows only in the log line and in a play count that stays
  // at 0.
  animation->start();
  expectLogged(log.errors->lines, "can't start animation while open");
  EXPECT_EQ(animation->playingCount(), 0u);
  EXPECT_EQ(animation->open(), 0u) << "opens nest";
  EXPECT_EQ(animation->openCount(), 2u);
  EXPECT_EQ(animation->close(), 0u);
  EXPECT_EQ(animation->close(), 0u);
  EXPECT_EQ(animation->openCount(), 0u);
}

TEST_F(AnimationTest, SegmentsValuesAndTheStartAndEndTimes) {
  // Without keys the start time is 1e37 and the end time 0, so the start lies after the end. Code
  // that takes their difference as a length has to allow for this.
  EXPECT_EQ(animation->startTime(), 1e37f);
  EXPECT_EQ(animation->endTime(), 0.0f);
  // The ones must be overwritten: a failed value() still writes zeros besides returning its error
  // code.
  Vec4 value(1, 1, 1, 1);
  EXPECT_EQ(animation->value(0, 1.0f, value), 0x80000003u);
  expectNear(value, Vec4(0, 0, 0, 0), "no track");
  EXPECT_EQ(Utils::lastError(), 0x80000003u) << "the code is raised";

  ASSERT_EQ(animation->open(), 0u);
  animation->addKey(0, JtTrackData::kLinear, -2.0f, Vec4(0, 0, 0, 0));
  animation->addKey(0, JtTrackData::kLinear, -1.0f, Vec4(4, 0, 0, 0));
  // The later key goes in first, and track 1 stays empty between the two filled ones. The start
  // time then comes from track 0 and the end time from track 2, so both span all tracks.
  animation->addKey(2, JtTrackData::kLinear, 1.5f, Vec4(0, 0, 0, 0));
  animation->addKey(2, JtTrackData::kLinear, 0.5f, Vec4(0, 0, 0, 0));
  EXPECT_EQ(animation->startTime(), -2.0f);
  EXPECT_EQ(animation->endTime(), 1.5f);
  EXPECT_EQ(animation->value(0, -1.5f, value), 0u);
  expectNear(value, Vec4(2, 0, 0, 0), "value");
  EXPECT_EQ(animation->value(1, 0.0f, value), 0x80000003u) << "an empty track";

  // Segments are numbered in the order they are added. A repeated name is accepted, and so is an
  // end before its start, as in the third one from 5 to 4; callers can't rely on start being the
  // smaller.
  EXPECT_EQ(animation->addSegment("walk", 0.0f, 1.0f), 0u);
  EXPECT_EQ(animation->addSegment("run", 1.0f, 2.0f), 1u);
  EXPECT_EQ(animation->addSegment("walk", 5.0f, 4.0f), 2u);
  EXPECT_EQ(animation->segmentCount(), 3u);
  String name;
  float start = 0.0f;
  float end = 0.0f;
  ASSERT_EQ(animation->getSegment(1, name, start, end), 0u);
  EXPECT_STREQ(name, "run");
  EXPECT_EQ(end, 2.0f);
  // An index equal to the count gets the same code as an unknown name.
  EXPECT_EQ(animation->getSegment(3, name, start, end), 0x80040702u);
  ASSERT_EQ(animation->getSegment("walk", start, end), 0u);
  EXPECT_EQ(start, 0.0f) << "the first segment of the name";
  EXPECT_EQ(animation->getSegment("swim", start, end), 0x80040702u);
}

// The animation is packed while its open count is 1, and the copy must read 0. Track 1 is empty
// and has to keep its place, or track 2 would come back under another number.
TEST_F(AnimationTest, TheStreamKeepsTracksFlagsKindsAndSegmentsAndNotTheCounts) {
  ASSERT_EQ(animation->open(), 0u);
  // Two keys share the time 1.0 and differ in kind, so both the kind and the order of equal times,
  // newest first, must survive the stream.
  animation->addKey(0, static_cast<JtTrackData::KeyType>(3), 1.0f, Vec4(1, 2, 3, 4));
  animation->addKey(0, JtTrackData::kLinear, 1.0f, Vec4(5, 6, 7, 8));
  animation->addKey(2, JtTrackData::kLinear, 0.5f, Vec4(0, 0, 0, 1));
  animation->setQuaternionTrack(2, true);
  animation->addSegment("all", 0.0f, 1.0f);
  animation->saving();
  DStream stream;
  ASSERT_EQ(animation->pack(stream), 0u);

  JtAnimation blank(static_cast<JtRegBlank*>(nullptr));
  stream.pos(0);
  ASSERT_EQ(blank.unpack(stream), 0u);
  // The reader must use up the stream exactly; bytes left over would mean that pack and unpack
  // disagree on the layout.
  EXPECT_EQ(stream.pos(), stream.size());
  EXPECT_EQ(blank.openCount(), 0u);
  ASSERT_EQ(blank.trackCount(), 3u);
  EXPECT_TRUE(blank.quaternionTrack(2));
  EXPECT_EQ(blank.trackData(1), nullptr);
  for (unsigned int track = 0; track < 3; ++track) {
    ASSERT_EQ(blank.trackSize(track), animation->trackSize(track));
    for (unsigned int key = 0; key < blank.trackSize(track); ++key) {
      EXPECT_TRUE(blank.trackData(track)->keys()[key] == animation->trackData(track)->keys()[key]) << key;
    }
  }
  float start = 0.0f;
  float end = 0.0f;
  EXPECT_EQ(blank.getSegment("all", start, end), 0u);
  EXPECT_EQ(end, 1.0f);

  // Truncated streams and keys out of time order are refused, the animation left as it was.
  const std::string bytes = StoreTest::bytesOf(stream);
  // Tries each third prefix, beginning with the empty one, on the animation that already holds
  // three tracks. A reader that replaced them before it had read all of its data would fail the
  // count check.
  for (size_t cut = 0; cut < bytes.size(); cut += 3) {
    DStream truncated = StoreTest::streamOf(bytes.substr(0, cut));
    EXPECT_NE(blank.unpack(truncated), 0u) << cut;
    EXPECT_EQ(blank.trackCount(), 3u);
  }
  // A track stream written by hand: two bytes, the number of keys, then for each key its kind,
  // time and four components. It is complete, so the refusal comes from the times 2 and 1 and not
  // from missing data. Equal times pass, as the first stream shows.
  DStream unordered;
  unordered.put(static_cast<unsigned char>(0));
  unordered.put(static_cast<unsigned char>(0));
  unordered.put(2u);
  for (float time : {2.0f, 1.0f}) {
    unordered.put(1u);
    unordered.put(time);
    for (int i = 0; i < 4; ++i) unordered.put(0.0f);
  }
  unordered.pos(0);
  JtTrackData read;
  EXPECT_EQ(read.unpack(unordered), DStream::kCorrupt);
  EXPECT_EQ(read.keys().count(), 0u);
}

}  // namespace
