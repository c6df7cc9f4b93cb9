// Animation sampling over glTF scenes and over samples given directly: key and frame sampling, the reduction
// of samples that their neighbours reproduce, the rotations' hemisphere, uniform scale keys, keys at the
// segment times; the sampling settings and the segments of a heart's parameter file.
#include <gtest/gtest.h>
#include <math.h>

#include <array>

#include "heart_scene.h"
#include "jserverhelpers/anim_eps.h"
#include "literal_sample_reduction.h"

namespace {

using MayaExportTesting::HeartTest;
using MayaExportTesting::linesWith;
using MayaExportTesting::moving;
using MayaExportTesting::node;

// The times of the track's keys, in seconds, and their values.
struct Keys {
  // Runs in step with values: entry k of both belongs to key k of the track.
  std::vector<float> times;
  std::vector<std::array<float, 4>> values;
};

Keys keysOf(const J::Animation& animation, unsigned int track) {
  Keys keys;
  for (unsigned int k = 0; k < animation.trackSize(track); ++k) {
    // Starts as a type that is not expected, so a getKey that leaves it unset fails the check for
    // linear keys below.
    J::Animation::KeyType type = J::Animation::kStep;
    float time = 0;
    Maths::Vec4<float> value;
    EXPECT_TRUE(animation.getKey(track, k, type, time, value));
    EXPECT_EQ(type, J::Animation::kLinear);
    keys.times.push_back(time);
    keys.values.push_back({value.x, value.y, value.z, value.w});
  }
  return keys;
}

// The node keyed along X at the frames (of 30 a second) to the positions.
MayaExportTesting::GltfNode keyedAt(const std::string& name, const std::vector<std::pair<double, double>>& keys) {
  MayaExportTesting::GltfNode made = node(name);
  for (const auto& [frame, x] : keys) made.translationKeys.push_back({frame / 30.0, {x, 0, 0}});
  return made;
}

TEST_F(HeartTest, KeySamplingTakesTheKeysAndFrameSamplingEveryFrameReducedToTheSameTwo) {
  open({keyedAt("mover", {{0, 0}, {10, 1}})});
  for (const bool everyFrame : {false, true}) {
    SCOPED_TRACE(everyFrame);
    // The animation is found by its name further down, so the database of the first round must not
    // still be there in the second.
    freshDatabase();
    JBuilder builder;
    builder.setMayaFile(path("scene.gltf").c_str());
    builder.setAnimationQuality(2, everyFrame);
    exportLogged(builder);
    // Frames 0 to 10 with both ends counted make 11 samples, against the two keys of the scene.
    // The counter is taken before the reduction, which then drops the nine samples between the
    // ends because they lie on a straight line.
    EXPECT_EQ(builder.positionSamples, everyFrame ? 11u : 2u);
    EXPECT_EQ(builder.rotationSamples, 0u);
    EXPECT_EQ(builder.positionKeys, 2u);
    const J::Animation animation = J::Animation::find("mover");
    const Keys keys = keysOf(animation, 0);
    ASSERT_EQ(keys.times.size(), 2u);
    EXPECT_FLOAT_EQ(keys.times[1], 10.0f / 30);
    EXPECT_NEAR(keys.values[1][0], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(keys.values[1][3], 1.0f);
    EXPECT_EQ(animation.trackSize(1), 0u) << "translate keys only: no rotation keys";
    EXPECT_EQ(animation.trackSize(2), 0u);
  }
}

TEST_F(HeartTest, ASampleOnTheLineBetweenItsNeighboursGoesAndOneOffItStays) {
  // Halfway between 0 and 1 the line passes through 0.5. The middle key of "straight" is exactly
  // there and goes; that of "bent" is 0.1 off and stays.
  open({keyedAt("straight", {{0, 0}, {5, 0.5}, {10, 1}}), keyedAt("bent", {{0, 0}, {5, 0.6}, {10, 1}})});
  exportHearts();
  // Three samples from each of the two nodes, added up over all the hearts of one export and
  // before any are removed.
  EXPECT_EQ(builder_.positionSamples, 6u);
  EXPECT_EQ(J::Animation::find("straight").trackSize(0), 2u);
  EXPECT_EQ(J::Animation::find("bent").trackSize(0), 3u);
}

TEST_F(HeartTest, KeysAtTheSegmentTimesOnEveryTrackWithSamplesAndNoneTwice) {
  MayaExportTesting::GltfNode arm = keyedAt("arm", {{0, 0}, {30, 1}});
  // A turn of 45 degrees about Y within one second; 0.38268343 is the sine of half that angle.
  arm.rotationKeys = {{0.0, {0, 0, 0, 1}}, {1.0, {0, 0.38268343, 0, 0.92387953}}};
  open({arm});
  // Frame 15 is 0.5 seconds here, a time at which no track has a key, so one is added. Time 0 has
  // a key already and gets no second one.
  writeParameters("arm", "wave: 0-15\n");
  exportHearts();
  const J::Animation animation = J::Animation::find("arm");
  EXPECT_EQ(keysOf(animation, 0).times, (std::vector<float>{0.0f, 0.5f, 1.0f}));
  const Keys turns = keysOf(animation, 1);
  EXPECT_EQ(turns.times, (std::vector<float>{0.0f, 0.5f, 1.0f}));
  // At 0.5 seconds the turn is 22.5 degrees, and the sine of half of it is 0.19509. The absolute
  // value is taken because a quaternion and its negative are the same rotation.
  EXPECT_NEAR(fabsf(turns.values[1][1]), 0.19509032f, 1e-5) << "the turn halfway, from the scene at that time";
  EXPECT_TRUE(animation.quaternionTrack(1));
  // The node has no scale samples, so the segment times add no keys to this track either.
  EXPECT_EQ(animation.trackSize(2), 0u);
  EXPECT_EQ(builder_.positionKeys, 3u);
  EXPECT_EQ(builder_.rotationKeys, 3u);
}

TEST_F(HeartTest, NegatedRotationsGiveEqualKeysAndScaleKeysAreUniform) {
  J::Animation animation = J::Animation::create("direct", J::Database());
  // The keys are added straight to the animation, so it has to be opened first, and closed again
  // before they are read back.
  ASSERT_EQ(animation.open(), 0u);
  SampledTransform sampled;
  // Film time has 24 frames a second, so frame 12 is 0.5 seconds.
  sampled.rotationTimes = {MTime(0.0, MTime::kFilm), MTime(12.0, MTime::kFilm)};
  // The second is the first with all its signs changed, which is the same rotation. Stored as it
  // is, interpolating between the two would pass through zero, so it is turned to the side of the
  // key before it and the two come out equal.
  sampled.rotations = {Maths::Quat4f(0.6f, 0, 0, 0.8f), Maths::Quat4f(-0.6f, 0, 0, -0.8f)};
  sampled.scaleTimes = {MTime(0.0, MTime::kFilm)};
  sampled.scales = {Maths::Vec3<float>(1, 2, 3)};
  const Utils::Ref<JServerHelpers::AnimEps> tolerances = JServerHelpers::AnimEps::create(2, false);
  JBuilder::MatrixCache cache;
  builder_.addRotationKeys(sampled, animation, 1, *tolerances, {}, cache);
  builder_.addScaleKeys(sampled, animation, 2, *tolerances, {}, cache);
  animation.close();
  const Keys turns = keysOf(animation, 1);
  // The samples are equal and both are kept: the reduction removes only samples that have a
  // neighbour on each side.
  ASSERT_EQ(turns.times, (std::vector<float>{0.0f, 0.5f}));
  EXPECT_EQ(turns.values[1], turns.values[0]);
  EXPECT_TRUE(animation.quaternionTrack(1));
  // A scale of 1, 2 and 3 along the axes is stored as the single value 3 in all four components.
  EXPECT_EQ(keysOf(animation, 2).values, (std::vector<std::array<float, 4>>{{3, 3, 3, 3}}));
  EXPECT_EQ(builder_.rotationSamples, 2u);
  EXPECT_EQ(builder_.scaleKeys, 1u);
}

TEST_F(HeartTest, TheFilesSamplingKeysMakeASetOnTopOfTheStackUnlessEpsqualityIsOutOfRange) {
  // Quality counts from 0 here and from 1 in the file, so this is the set that "epsquality: 1"
  // selects.
  const Utils::Ref<JServerHelpers::AnimEps> finest = JServerHelpers::AnimEps::create(0, false);
  struct Case {
    const char* text;
    bool pushed;
    // A negative number stands for no setting of its own: the tolerance must then equal that of
    // the set which was on top before.
    float position;
    bool everyFrame;
  };
  // A quality in the file overrides a position tolerance given beside it, as the fourth row shows.
  // A quality out of range spoils the whole file: nothing is pushed, and the valid framesample
  // line is lost with it. For framesample a number other than zero, such as 3, counts as true.
  const Case cases[] = {
      {"epsposition: 0.25\nframesample: yes\n", true, 0.25f, false},
      {"framesample = TRUE\n", true, -1, true},
      {"framesample: 3\n", true, -1, true},
      {"epsposition: 0.25\nepsquality: 1\n", true, finest->positionEps(), false},
      {"epsposition: 0.25\nepsquality: 6\nframesample: true\n", false, -1, false},
      {"walk: 0-10\n", false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JBuilder builder;
    builder.setMayaFile(path("scene.gltf").c_str());
    Utils::Ref<JServerHelpers::AnimEps> before;
    ASSERT_EQ(builder.samplingStack->top(before), 0u);
    writeParameters("settings", c.text);
    const MayaExportTesting::AllLines lines;
    EXPECT_EQ(builder.readSamplingSettings("settings.txt"), c.pushed);
    Utils::Ref<JServerHelpers::AnimEps> top;
    ASSERT_EQ(builder.samplingStack->top(top), 0u);
    EXPECT_FLOAT_EQ(top->positionEps(), c.position < 0 ? before->positionEps() : c.position);
    EXPECT_EQ(top->frameSample(), c.everyFrame);
    const size_t refused =
        linesWith(lines.exporter(), "error|exporter|Invalid 'epsquality' Setting '6' must be between 1 and 5");
    // Only the row with the quality of 6 has that digit in its text, so its presence tells whether
    // the error is due.
    EXPECT_EQ(refused, std::string(c.text).find("6") != std::string::npos ? 1u : 0u);
  }
}

TEST_F(HeartTest, SegmentsTakeTheFramesInTheRateOfTheirLineAndEnterEachTimeOnce) {
  // A rate holds for the lines after it: walk and run are read at the 24 frames of film time, jump
  // at 30. "hop" has no end, and 25 is not a rate that is recognised; each is skipped with a
  // warning.
  writeParameters("segments", "walk: 10-20\nrun = 20,30\n$rate: 30\njump: 0-15\nhop: 10\n$rate: 25\n");
  HeartRecord heart;
  heart.animation = J::Animation::create("segments", J::Database());
  builder_.setMayaFile(path("scene.gltf").c_str());
  // The expected times below divide by 24, which holds only if this is the unit in force before
  // the first rate line.
  ASSERT_EQ(MTime::uiUnit(), MTime::kFilm);
  const MayaExportTesting::AllLines lines;
  ASSERT_TRUE(builder_.readAnimationSegments("segments.txt", heart));
  struct Segment {
    const char* name;
    float start, end;
  };
  const Segment expected[] = {{"walk", 10.0f / 24, 20.0f / 24}, {"run", 20.0f / 24, 30.0f / 24}, {"jump", 0.0f, 0.5f}};
  ASSERT_EQ(heart.animation.segmentCount(), 3u);
  for (unsigned int s = 0; s < 3; ++s) {
    J::Text name;
    float start = 0, end = 0;
    ASSERT_EQ(heart.animation.getSegment(s, name, start, end), 0u);
    EXPECT_STREQ(name, expected[s].name);
    EXPECT_FLOAT_EQ(start, expected[s].start) << expected[s].name;
    EXPECT_FLOAT_EQ(end, expected[s].end) << expected[s].name;
  }
  // In order of time, not of the file. Three segments have six ends, but walk's end and run's
  // start are both 20/24 seconds and share one entry. The second number is the frame as written in
  // its line, so 0.5 seconds carries 15, from the rate of 30, and not 12.
  const std::pair<double, float> times[] = {{0.0, 0.0f}, {10.0 / 24, 10.0f}, {0.5, 15.0f}, {20.0 / 24, 20.0f},
                                            {30.0 / 24, 30.0f}};
  ASSERT_EQ(heart.segmentTimes.size(), 5u);
  size_t entry = 0;
  for (const auto& [time, frame] : heart.segmentTimes) {
    EXPECT_NEAR(time.as(MTime::kSeconds), times[entry].first, 1e-9) << entry;
    EXPECT_EQ(frame, times[entry++].second);
  }
  const std::vector<std::string> said = lines.exporter();
  EXPECT_EQ(linesWith(said, "warning|exporter|Ignoring Animation setting 'hop', no end time found"), 1u);
  EXPECT_EQ(linesWith(said, "warning|exporter|Ignoring unrecognised Animation setting '$rate' of '25'"), 1u);
  EXPECT_EQ(linesWith(said, "info|exporter|Frame rate set to 30"), 1u);
  EXPECT_EQ(linesWith(said, "info|exporter|Total Authored segment keys = 5"), 1u);
  EXPECT_EQ(linesWith(said, "info|exporter|\tAnimation segment 'walk' (key, time) start = 10.000, 0.417; end = "
                            "20.000, 0.833 added"),
            1u);
}

}  // namespace

namespace {

// A frame-sampled motion: steady runs that change speed and turn now and then, as keyed motion sampled every
// frame gives.
void wanderingTrack(size_t count, std::vector<MTime>& times, std::vector<Maths::Vec3<float>>& positions,
                    std::vector<Maths::Quat4f>& rotations) {
  float x = 0, y = 0, dx = 0.01f, dy = 0, angle = 0, turn = 0.01f;
  for (size_t i = 0; i < count; ++i) {
    // Also true for i = 0, so the steps set above are replaced before they are used: the track
    // begins with dx = -15 * 0.002 = -0.03 and turn = -5 * 0.004 = -0.02.
    if (i % 37 == 0 || i % 53 == 0) {
      // The remainder scatters the steps between -0.03 and 0.03 without a random source, so each
      // run tests the same track.
      dx = static_cast<float>(static_cast<int>(i * 7919 % 31) - 15) * 0.002f;
      dy = static_cast<float>(static_cast<int>(i * 104729 % 29) - 14) * 0.002f;
      turn = static_cast<float>(static_cast<int>(i % 11) - 5) * 0.004f;
    }
    x += dx;
    y += dy;
    angle += turn;
    times.push_back(MTime(static_cast<double>(i), MTime::kFilm));
    positions.push_back(Maths::Vec3<float>(x, y, 0));
    // A turn by angle about Y, written with the sine and cosine of half the angle, so it has unit
    // length.
    rotations.push_back(Maths::Quat4f(0, sinf(angle / 2), 0, cosf(angle / 2)));
  }
}

TEST(SampleReduction, OnePassKeepsWhatRemovalByShiftingKeeps) {
  // The counts 0, 1 and 2 have no sample between two others, and 3 has just one; the large ones
  // contain many changes of direction.
  for (const size_t count : {0, 1, 2, 3, 500, 3001}) {
    SCOPED_TRACE(count);
    std::vector<MTime> times;
    std::vector<Maths::Vec3<float>> positions;
    std::vector<Maths::Quat4f> rotations;
    wanderingTrack(count, times, positions, rotations);
    // Both reductions work in place on the times and values together, so each needs copies of its
    // own. The version by shifting serves as the reference for the one that goes through only
    // once.
    std::vector<MTime> onePassTimes = times, shiftedTimes = times, turnTimes = times, shiftedTurnTimes = times;
    std::vector<Maths::Vec3<float>> onePass = positions, shifted = positions;
    std::vector<Maths::Quat4f> turns = rotations, shiftedTurns = rotations;
    reduceSamples(onePassTimes, onePass, 1e-5f);
    reduceByShifting(shiftedTimes, shifted, 1e-5f);
    reduceSamples(turnTimes, turns, 5e-7f);
    reduceByShifting(shiftedTurnTimes, shiftedTurns, 5e-7f);
    // Compared exactly and not within a tolerance: both must pick the same samples, and the ones
    // kept must not be altered.
    EXPECT_TRUE(onePassTimes == shiftedTimes);
    EXPECT_TRUE(turnTimes == shiftedTurnTimes);
    ASSERT_EQ(onePass.size(), shifted.size());
    for (size_t i = 0; i < onePass.size(); ++i) EXPECT_TRUE(onePass[i].x == shifted[i].x && onePass[i].y == shifted[i].y);
    if (count > 3) {
      EXPECT_LT(onePassTimes.size(), count / 4) << "most samples lie on straight runs";
    }
    // The last sample is kept, so the animation does not get shorter. The condition also keeps
    // back() away from an empty track.
    if (count >= 2) {
      EXPECT_TRUE(onePassTimes.back() == times.back());
    }
  }
}

}  // namespace

namespace {

TEST_F(HeartTest, WithoutTolerancesNothingIsSampledAndAGroupOutsideTheHeartsClusterGetsNoKeys) {
  // The tail's second argument makes it a child of node 0, the horse. The rider has no parent, so
  // the scene gives two hearts.
  open({moving(node("horse")), moving(node("tail", 0)), moving(node("rider"))});
  ASSERT_TRUE(exportScene(builder_));
  ASSERT_EQ(builder_.hearts.size(), 2u);
  // A heart of the horse's cluster, sampled afresh, with the rider of the other heart among its transforms.
  HeartRecord heart;
  heart.group = J::Group::find("horse");
  heart.animation = J::Animation::create("clustered", J::Database());
  heart.groups = {heart.group};
  builder_.createHeartCluster(heart);
  ASSERT_TRUE(heart.converter);
  for (const char* name : {"horse", "rider"}) {
    // Adding the rider by hand makes the situation wanted here, a transform in the list whose
    // group is not in the heart's cluster.
    builder_.addSampledTransform(J::Group::find(name), name, MayaExportTesting::pathTo(name), 0, heart.transforms);
  }
  MayaExportTesting::AllLines lines;
  // A group outside the cluster is passed over with an info line and is no failure: the call
  // returns 0 and the horse still gets its keys.
  EXPECT_EQ(builder_.sampleHeartAnimation(heart), 0u);
  EXPECT_EQ(linesWith(lines.exporter(),
                      "info|exporter|Not exporting animation on group 'rider'  as it is not in cluster  'horse'"),
            1u);
  const int horse = heart.converter->transformIndex(J::Group::find("horse"));
  // Checked before the cast below, which would turn a negative index into a huge track number.
  ASSERT_GE(horse, 0);
  // Each transform has three tracks in a row, for position, rotation and scale, so three times the
  // index is its position track.
  EXPECT_EQ(heart.animation.trackSize(3u * static_cast<unsigned int>(horse)), 2u) << "by its transform index";

  // Taking the stack away leaves no tolerances to sample with; the call then reports the error and
  // returns a code other than 0.
  builder_.samplingStack = nullptr;
  EXPECT_EQ(builder_.sampleHeartAnimation(heart), 0x80000000u);
  EXPECT_EQ(linesWith(lines.exporter(), "error|exporter|Problem with Animation Sampling settings"), 1u);
}

}  // namespace
