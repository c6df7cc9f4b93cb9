// The kinds of the world's sound, animation and particles, one row each: the setters' values read back by the getters in
// memory, and in a fresh process that reads the database once it was released.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkit_testing/log_capture.h"
#include "jserver/clip.h"
#include "jserver/kinds.h"
#include "jserver/texture.h"
#include "jserver_test_support.h"

namespace {

using J::Database;
using Vec4 = Maths::Vec4<float>;

// Runs a table of object kinds, each row with a build function that creates and sets objects and a
// check function that finds them by name and compares their values. The parent test builds and
// checks row by row in one database, saves and releases it, then starts a child process that opens
// the file and runs the checks alone. The rows share that database, and later rows use objects
// made by earlier ones, so their order matters. This environment variable hands the child the path
// of the file.
const char* const kChildDatabase = "JSERVER_MEDIA_DATABASE";

// Looked up by name on each call, so it works both in the process that made the group and in the
// child that loaded it. The SoundInstance row creates the group, so rows that use it must come
// later.
J::Group stage() { return J::Group::find("stage"); }

// Keeps the order of the iterator, so comparing the result also checks the order of the samples.
std::vector<std::string> clipNamesOf(const J::Sound& sound) {
  std::vector<std::string> names;
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next())
    names.push_back(std::string(at.sample().clipName()));
  return names;
}

// The outputs start with values that no expected key has (a step type, time -1, a w of 0), so a
// getKey() that reports success without writing them fails the comparison.
void expectKey(const J::Animation& animation, unsigned int track, unsigned int key, float time, const Vec4& value) {
  J::Animation::KeyType type = J::Animation::kStep;
  float at = -1.0f;
  Vec4 found(0.0f, 0.0f, 0.0f, 0.0f);
  // A failed assertion leaves only this helper; the calling check goes on with its next key.
  ASSERT_TRUE(animation.getKey(track, key, type, at, found)) << track << "/" << key;
  EXPECT_EQ(type, J::Animation::kLinear);
  EXPECT_EQ(at, time) << track << "/" << key;
  EXPECT_TRUE(found.x == value.x && found.y == value.y && found.z == value.z && found.w == value.w)
      << track << "/" << key;
}

// Takes the initial value, its range and its distribution, then the same three for the delta.
// Setting all six fields leaves nothing to defaults when two dimensions are compared.
J::FxClass::Dimension<float> dimensionOf(float initial, float initialRange, J::FxClass::distribution initialSpread,
                                         float delta, float deltaRange, J::FxClass::distribution deltaSpread) {
  J::FxClass::Dimension<float> value;
  value.initial = initial;
  value.initialRange = initialRange;
  value.initialDistribution = initialSpread;
  value.delta = delta;
  value.deltaRange = deltaRange;
  value.deltaDistribution = deltaSpread;
  return value;
}

// Compares field by field, so a failure tells which of the six differs.
void expectDimension(const J::FxClass::Dimension<float>& found, const J::FxClass::Dimension<float>& wanted) {
  EXPECT_EQ(found.initial, wanted.initial);
  EXPECT_EQ(found.initialRange, wanted.initialRange);
  EXPECT_EQ(found.initialDistribution, wanted.initialDistribution);
  EXPECT_EQ(found.delta, wanted.delta);
  EXPECT_EQ(found.deltaRange, wanted.deltaRange);
  EXPECT_EQ(found.deltaDistribution, wanted.deltaDistribution);
}

// Exact comparison is fine here because the test values, such as 0.25 or -9.75, are sums of powers
// of two that a float holds without rounding.
bool same(const Vec4& a, const Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
bool same(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool same(const Maths::Vec2<float>& a, const Maths::Vec2<float>& b) { return a.x == b.x && a.y == b.y; }

// The check gets no database and finds its objects by name, which lets the same function run in
// the parent and in the child. Both members are plain function pointers, so the lambdas in the
// table can't capture anything, and they return void as the ASSERT macros require.
struct KindCase {
  const char* kind;
  void (*build)(Database& database);
  void (*check)();
};

// Keep the order when adding rows: Sound needs the audio effects, SimpleSound the clips made by
// Sound, the FxClassSequence row the particles, and FxInstance both the stage group and the jet
// source.
const KindCase kKinds[] = {
    {"AudioEffect",
     [](Database& database) {
       J::AudioEffect echo = J::AudioEffect::create("echo", database);
       // The SoundInstance row creates a zone that is also called "hall"; each is found through
       // its own type, so the two names don't clash.
       J::AudioEffect hall = J::AudioEffect::create("hall", database);
       ASSERT_TRUE(echo.valid() && hall.valid());
       EXPECT_EQ(echo.setEffect(1), 0u);
       // One effect gets a float parameter and the other an integer one, so both typed setters and
       // getters are covered.
       EXPECT_EQ(echo.setFloatEffectParameter(0, 0, 1.5f), 0u);
       EXPECT_EQ(hall.setEffect(3), 0u);
       EXPECT_EQ(hall.setIntEffectParameter(1, 0, 7), 0u);
     },
     [] {
       J::AudioEffect echo = J::AudioEffect::find("echo");
       J::AudioEffect hall = J::AudioEffect::find("hall");
       ASSERT_TRUE(echo.valid() && hall.valid());
       EXPECT_EQ(echo.effect(), 1u);
       EXPECT_EQ(echo.floatEffectParameter(0, 0), 1.5f);
       EXPECT_EQ(hall.effect(), 3u);
       EXPECT_EQ(hall.intEffectParameter(1, 0), 7);
     }},
    {"Sound",
     [](Database& database) {
       // The clips are created with the full type "audio/wav" but looked up below with "audio"
       // alone.
       ASSERT_TRUE(J::Clip::create("bang.wav", "audio/wav", database).valid());
       ASSERT_TRUE(J::Clip::create("crash.wav", "audio/wav", database).valid());
       J::Sound buzz = J::Sound::create("buzz", database);
       ASSERT_TRUE(buzz.valid());
       // The defaults are checked first; the values set next differ from them, so the later check
       // can't pass on an object that lost its settings.
       EXPECT_EQ(buzz.falloff(), 10.0f);
       EXPECT_EQ(buzz.range(), 100.0f);
       EXPECT_EQ(buzz.setFalloff(5.0f), 0u);
       EXPECT_EQ(buzz.setRange(50.0f), 0u);
       EXPECT_EQ(buzz.setFade(0.5f, 1.5f), 0u);
       EXPECT_EQ(buzz.setVisible(true), 0u);
       J::SampleIterator samples = buzz.samples();
       // Here the result is the index of the new sample, not a status: 0, then 1. The iterator
       // ends up on the sample added last.
       EXPECT_EQ(samples.add(J::Sample(J::Clip::find("bang.wav", "audio"))), 0u);
       EXPECT_EQ(samples.add(J::Sample(J::Clip::find("crash.wav", "audio"))), 1u);
       EXPECT_EQ(samples.index(), 1u);
       EXPECT_EQ(buzz.setEffectOverride(J::AudioEffect::find("echo")), 0u);
     },
     [] {
       J::Sound buzz = J::Sound::find("buzz");
       ASSERT_TRUE(buzz.valid());
       EXPECT_EQ(buzz.falloff(), 5.0f);
       EXPECT_EQ(buzz.range(), 50.0f);
       EXPECT_EQ(buzz.fadeIn(), 0.5f);
       EXPECT_EQ(buzz.fadeOut(), 1.5f);
       EXPECT_TRUE(buzz.visible());
       EXPECT_EQ(clipNamesOf(buzz), (std::vector<std::string>{"bang.wav", "crash.wav"}));
       EXPECT_TRUE(buzz.effectOverride() == J::AudioEffect::find("echo"));
     }},
    {"SimpleSound",
     [](Database& database) {
       J::SimpleSound hum = J::SimpleSound::create("hum", database);
       ASSERT_TRUE(hum.valid());
       EXPECT_EQ(hum.setVolume(-6.0f), 0u);
       EXPECT_EQ(hum.setFade(1.0f, 2.0f), 0u);
       // Uses the clip that the Sound row created, so this row can't run on its own.
       EXPECT_EQ(hum.setSample(J::Sample(J::Clip::find("bang.wav", "audio"))), 0u);
       EXPECT_EQ(hum.setAudioEffect(J::AudioEffect::find("hall")), 0u);
     },
     [] {
       J::SimpleSound hum = J::SimpleSound::find("hum");
       ASSERT_TRUE(hum.valid());
       EXPECT_EQ(hum.volume(), -6.0f);
       EXPECT_EQ(hum.fadeIn(), 1.0f);
       EXPECT_EQ(hum.fadeOut(), 2.0f);
       EXPECT_TRUE(hum.sample().valid());
       EXPECT_EQ(std::string(hum.sample().clipName()), "bang.wav");
       EXPECT_TRUE(hum.audioEffect() == J::AudioEffect::find("hall"));
     }},
    {"SoundInstance",
     [](Database& database) {
       // The zone and its stage group outlive this row: the microphone, the animation bundle and
       // the fountain are attached to them further down.
       J::Zone hall = J::Zone::create("hall", database);
       ASSERT_TRUE(J::Group::create("stage", hall.root(), database).valid());
       J::SoundInstance buzzer = J::SoundInstance::create("buzzer", J::Sound::find("buzz"), stage(), database);
       ASSERT_TRUE(buzzer.valid());
       EXPECT_EQ(buzzer.setMultiChannel(true), 0u);
       EXPECT_EQ(buzzer.setVolume(-3.0f), 0u);
       // The sound itself overrides with "echo" and the instance with "hall", so an instance that
       // returned its sound's override would fail the check.
       EXPECT_EQ(buzzer.setEffectOverride(J::AudioEffect::find("hall")), 0u);
     },
     [] {
       J::SoundInstance buzzer = J::SoundInstance::find("buzzer");
       ASSERT_TRUE(buzzer.valid());
       EXPECT_TRUE(buzzer.sound() == J::Sound::find("buzz"));
       // The sound is also reachable as the instance's general geom, and both getters must lead to
       // the same object.
       EXPECT_TRUE(buzzer.geom() == J::Sound::find("buzz"));
       EXPECT_TRUE(buzzer.group() == stage());
       EXPECT_TRUE(buzzer.multiChannel());
       EXPECT_EQ(buzzer.volume(), -3.0f);
       EXPECT_TRUE(buzzer.effectOverride() == J::AudioEffect::find("hall"));
     }},
    {"Microphone",
     [](Database& database) {
       J::Microphone ear = J::Microphone::create("ear", stage(), database);
       ASSERT_TRUE(ear.valid());
       // A new microphone starts as kHead, so setting kSimple is a real change for the check to
       // find.
       EXPECT_EQ(ear.inputType(), J::Microphone::kHead);
       EXPECT_EQ(ear.setInputType(J::Microphone::kSimple), 0u);
       EXPECT_EQ(ear.setVolume(-2.0f), 0u);
       EXPECT_EQ(ear.setEffectOverride(J::AudioEffect::find("echo")), 0u);
     },
     [] {
       J::Microphone ear = J::Microphone::find("ear");
       ASSERT_TRUE(ear.valid());
       EXPECT_TRUE(ear.group() == stage());
       EXPECT_EQ(ear.inputType(), J::Microphone::kSimple);
       EXPECT_EQ(ear.volume(), -2.0f);
       EXPECT_TRUE(ear.effectOverride() == J::AudioEffect::find("echo"));
     }},
    {"Animation",
     [](Database& database) {
       J::Animation swing = J::Animation::create("swing", database);
       ASSERT_TRUE(swing.valid());
       // The segments, keys and track flag are all set between open() and close().
       EXPECT_EQ(swing.open(), 0u);
       EXPECT_EQ(swing.addSegment("out", 0.0f, 1.0f), 0u);
       EXPECT_EQ(swing.addSegment("back", 1.0f, 2.0f), 1u);
       // Keys are added out of time order, and the result is the position by time. The key at 2
       // enters an empty track at 0, the key at 0 goes before it at 0, and the key at 1 goes
       // between them at 1.
       EXPECT_EQ(swing.addKey(0, J::Animation::kLinear, 2.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f)), 0u);
       EXPECT_EQ(swing.addKey(0, J::Animation::kLinear, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f)), 0u);
       EXPECT_EQ(swing.addKey(0, J::Animation::kLinear, 1.0f, Vec4(4.0f, 0.0f, 0.0f, 1.0f)), 1u);
       // No call creates a track as such: the first key given to tracks 1 and 2 brings them into
       // being, which makes the three tracks counted in the check.
       EXPECT_EQ(swing.addKey(1, J::Animation::kLinear, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f)), 0u);
       EXPECT_EQ(swing.addKey(2, J::Animation::kLinear, 0.0f, Vec4(1.0f, 1.0f, 1.0f, 1.0f)), 0u);
       EXPECT_EQ(swing.setQuaternionTrack(1, true), 0u);
       EXPECT_EQ(swing.close(), 0u);
     },
     [] {
       J::Animation swing = J::Animation::find("swing");
       ASSERT_TRUE(swing.valid());
       ASSERT_EQ(swing.segmentCount(), 2u);
       J::Text name;
       // Starting at -1, which neither segment uses, shows whether the call below wrote the times.
       float start = -1.0f;
       float end = -1.0f;
       // Looked up by index, a segment also gives its name; the overload used next goes by name
       // and gives only the times. The 0 is a status in both cases.
       EXPECT_EQ(swing.getSegment(1, name, start, end), 0u);
       EXPECT_EQ(std::string(name), "back");
       EXPECT_EQ(start, 1.0f);
       EXPECT_EQ(end, 2.0f);
       EXPECT_EQ(swing.getSegment("out", start, end), 0u);
       EXPECT_EQ(start, 0.0f);
       EXPECT_EQ(end, 1.0f);
       ASSERT_EQ(swing.trackCount(), 3u);
       ASSERT_EQ(swing.trackSize(0), 3u);
       // The keys come back sorted by time, 0, 1, 2, although they were added as 2, 0, 1.
       expectKey(swing, 0, 0, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
       expectKey(swing, 0, 1, 1.0f, Vec4(4.0f, 0.0f, 0.0f, 1.0f));
       expectKey(swing, 0, 2, 2.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
       expectKey(swing, 2, 0, 0.0f, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
       // Track 0 was not flagged, so the flag of track 1 must not spread to it.
       EXPECT_FALSE(swing.quaternionTrack(0));
       EXPECT_TRUE(swing.quaternionTrack(1));
       EXPECT_EQ(swing.startTime(), 0.0f);
       EXPECT_EQ(swing.endTime(), 2.0f);
     }},
    {"AnimationBundle",
     [](Database& database) {
       J::AnimationBundle swing = J::AnimationBundle::create("swing", database);
       ASSERT_TRUE(swing.valid());
       EXPECT_EQ(swing.addEntry(stage(), 0), 0u);
       // addEntry() returns the index of the entry. The animation named "swing" has only tracks 0
       // to 2, yet 3 is accepted, so the number is kept as given and not checked against that
       // animation.
       EXPECT_EQ(swing.addEntry(J::Zone::find("hall").root(), 3), 1u);
       // A playback belongs to the running program: the bundle and its groups are stored without it.
       EXPECT_EQ(swing.setPlayback(J::Playback::create()), 0u);
     },
     [] {
       J::AnimationBundle swing = J::AnimationBundle::find("swing");
       ASSERT_TRUE(swing.valid());
       ASSERT_EQ(swing.entryCount(), 2u);
       J::Group group;
       // 99 is the track of neither entry, so a call that leaves it unwritten is noticed.
       unsigned int track = 99;
       EXPECT_EQ(swing.getEntry(1, group, track), 0u);
       EXPECT_TRUE(group == J::Zone::find("hall").root());
       EXPECT_EQ(track, 3u);
       // Entry 0 is read after entry 1 into the same variables, so the track has to change from 3
       // back to 0.
       EXPECT_EQ(swing.getEntry(0, group, track), 0u);
       EXPECT_TRUE(group == stage());
       EXPECT_EQ(track, 0u);
     }},
    {"FxClassParticle",
     [](Database& database) {
       ASSERT_TRUE(J::Texture::create("sparks", 1, database).valid());
       J::FxClassParticle spark = J::FxClassParticle::create("spark", database);
       ASSERT_TRUE(spark.valid());
       // Defaults of a new particle class; rows, mass and radius all get other values below.
       EXPECT_EQ(spark.rows(), 1u);
       EXPECT_EQ(spark.mass(), 1.0f);
       EXPECT_EQ(spark.radius().initial, 1.0f);
       EXPECT_EQ(spark.setStartColor(Vec4(1.0f, 0.5f, 0.25f, 1.0f)), 0u);
       EXPECT_EQ(spark.setEndColor(Vec4(0.0f, 0.0f, 1.0f, 0.0f)), 0u);
       EXPECT_EQ(spark.setColorInterpType(J::FxClass::kTriangle), 0u);
       EXPECT_EQ(spark.setColorCountType(J::FxClass::kFrequency), 0u);
       EXPECT_EQ(spark.setColorLoop(2.5f), 0u);
       EXPECT_EQ(spark.setTexture(J::Texture::find("sparks")), 0u);
       EXPECT_EQ(spark.setOrigin(Maths::Vec2<float>(0.25f, 0.5f)), 0u);
       EXPECT_EQ(spark.setExtent(Maths::Vec2<float>(0.75f, 0.5f)), 0u);
       EXPECT_EQ(spark.setRows(4), 0u);
       EXPECT_EQ(spark.setColumns(8), 0u);
       EXPECT_EQ(spark.setStartFrame(3), 0u);
       // 65535 is the largest value of an unsigned 16-bit number, so storing the frame in a signed
       // or narrower field would break the read back.
       EXPECT_EQ(spark.setEndFrame(65535), 0u);
       EXPECT_EQ(spark.setFrameInterpType(J::FxClass::kRandom), 0u);
       EXPECT_EQ(spark.setFrameCountType(J::FxClass::kFrequency), 0u);
       EXPECT_EQ(spark.setFrameLoop(3.5f), 0u);
       EXPECT_EQ(spark.setRestitution(0.75f), 0u);
       EXPECT_EQ(spark.setMass(2.0f), 0u);
       EXPECT_EQ(spark.setCollide(true), 0u);
       EXPECT_EQ(spark.setBlend(true), 0u);
       // The two resistances differ, so a mix-up between them would show.
       EXPECT_EQ(spark.setResist1(0.125f), 0u);
       EXPECT_EQ(spark.setResist2(0.0625f), 0u);
       EXPECT_EQ(spark.setSpringStiffness(4.0f), 0u);
       EXPECT_EQ(spark.setRadius(dimensionOf(0.5f, 0.25f, J::FxClass::kGaussian, -0.125f, 0.5f, J::FxClass::kUniform)),
                 0u);
       // Radius and orientation use the two distributions in opposite order, so swapping the
       // initial and delta spread, or the two dimensions, is caught.
       EXPECT_EQ(spark.setOrientation(dimensionOf(1.5f, 0.5f, J::FxClass::kUniform, 2.0f, 0.75f, J::FxClass::kGaussian)),
                 0u);
       EXPECT_EQ(spark.setAspectRatio(2.0f), 0u);
       // Left with its defaults and without a texture; the check looks at that, and the sequence
       // row uses it as a second class.
       ASSERT_TRUE(J::FxClassParticle::create("smoke", database).valid());
     },
     [] {
       J::FxClassParticle spark = J::FxClassParticle::find("spark");
       ASSERT_TRUE(spark.valid());
       // Seen through its base type, the particle must still compare equal to itself.
       EXPECT_TRUE(J::FxClass::cast(spark) == spark);
       EXPECT_TRUE(same(spark.startColor(), Vec4(1.0f, 0.5f, 0.25f, 1.0f)));
       EXPECT_TRUE(same(spark.endColor(), Vec4(0.0f, 0.0f, 1.0f, 0.0f)));
       EXPECT_EQ(spark.colorInterpType(), J::FxClass::kTriangle);
       EXPECT_EQ(spark.colorCountType(), J::FxClass::kFrequency);
       EXPECT_EQ(spark.colorLoop(), 2.5f);
       EXPECT_TRUE(spark.texture() == J::Texture::find("sparks"));
       EXPECT_TRUE(same(spark.origin(), Maths::Vec2<float>(0.25f, 0.5f)));
       EXPECT_TRUE(same(spark.extent(), Maths::Vec2<float>(0.75f, 0.5f)));
       EXPECT_EQ(spark.rows(), 4u);
       EXPECT_EQ(spark.columns(), 8u);
       EXPECT_EQ(spark.startFrame(), 3u);
       EXPECT_EQ(spark.endFrame(), 65535u);
       EXPECT_EQ(spark.frameInterpType(), J::FxClass::kRandom);
       EXPECT_EQ(spark.frameCountType(), J::FxClass::kFrequency);
       EXPECT_EQ(spark.frameLoop(), 3.5f);
       EXPECT_EQ(spark.restitution(), 0.75f);
       EXPECT_EQ(spark.mass(), 2.0f);
       EXPECT_TRUE(spark.collide());
       EXPECT_TRUE(spark.blend());
       EXPECT_EQ(spark.resist1(), 0.125f);
       EXPECT_EQ(spark.resist2(), 0.0625f);
       EXPECT_EQ(spark.springStiffness(), 4.0f);
       expectDimension(spark.radius(), dimensionOf(0.5f, 0.25f, J::FxClass::kGaussian, -0.125f, 0.5f, J::FxClass::kUniform));
       expectDimension(spark.orientation(),
                       dimensionOf(1.5f, 0.5f, J::FxClass::kUniform, 2.0f, 0.75f, J::FxClass::kGaussian));
       EXPECT_EQ(spark.aspectRatio(), 2.0f);
       // A texture that was not set must read back as an invalid handle, not as the "sparks" of
       // the other particle.
       EXPECT_FALSE(J::FxClassParticle::find("smoke").texture().valid());
     }},
    {"FxClassSequence",
     [](Database& database) {
       J::FxClassSequence burst = J::FxClassSequence::create("burst", database);
       ASSERT_TRUE(burst.valid());
       // This entry exists only to be cleared; its 9.0 must not turn up in the stored sequence.
       EXPECT_EQ(burst.add(J::FxClassUse(J::FxClassParticle::find("smoke"), 9.0f)), 0u);
       EXPECT_EQ(burst.clear(), 0u);
       EXPECT_EQ(burst.size(), 0u);
       EXPECT_EQ(burst.add(J::FxClassUse(J::FxClassParticle::find("spark"), 1.5f, 0.5f, J::FxClass::kGaussian)), 0u);
       // The result is a status here, 0 for each add, unlike the sample and segment calls above,
       // which return an index.
       EXPECT_EQ(burst.add(J::FxClassUse(J::FxClassParticle::find("smoke"), 3.0f)), 0u);
       // An entry without a class is allowed and still takes a place, so the size becomes 3.
       EXPECT_EQ(burst.add(J::FxClassUse(J::FxClass(), 0.25f, 0.125f)), 0u);
     },
     [] {
       J::FxClassSequence burst = J::FxClassSequence::find("burst");
       ASSERT_TRUE(burst.valid());
       ASSERT_EQ(burst.size(), 3u);
       EXPECT_TRUE(burst.at(0) == J::FxClassUse(J::FxClassParticle::find("spark"), 1.5f, 0.5f, J::FxClass::kGaussian));
       EXPECT_TRUE(burst.at(1) == J::FxClassUse(J::FxClassParticle::find("smoke"), 3.0f));
       EXPECT_TRUE(burst.at(2) == J::FxClassUse(J::FxClass(), 0.25f, 0.125f));
       // Reading one past the last entry gives a default use instead of failing.
       EXPECT_TRUE(burst.at(3) == J::FxClassUse());
     }},
    {"FxSourceCuboid",
     [](Database& database) {
       J::FxSourceCuboid jet = J::FxSourceCuboid::create("jet", database);
       ASSERT_TRUE(jet.valid());
       // Visible is checked as a default and not set in this row, so the check at the end relies
       // on the default being kept.
       EXPECT_TRUE(jet.visible());
       EXPECT_EQ(jet.generationRate(), 1.0f);
       EXPECT_EQ(jet.setGenerationRate(40.0f), 0u);
       EXPECT_EQ(jet.setGravity(Maths::Vec3<float>(0.0f, -9.75f, 0.0f)), 0u);
       EXPECT_EQ(jet.setFxClassSequence(J::FxClassSequence::find("burst")), 0u);
       EXPECT_EQ(jet.setLocationRange(Maths::Vec3<float>(1.0f, 2.0f, 3.0f)), 0u);
       EXPECT_EQ(jet.setVelocity(Maths::Vec3<float>(0.0f, 5.0f, 0.5f)), 0u);
       EXPECT_EQ(jet.setVelocityRange(Maths::Vec3<float>(0.25f, 0.5f, 0.75f)), 0u);
       // The index is the axis, 0 to 2. Location gets the Gaussian on axis 1 and velocity on 0 and
       // 2, so the axes left alone stay uniform and the two patterns are opposites.
       EXPECT_EQ(jet.setLocationDist(1, J::FxClass::kGaussian), 0u);
       EXPECT_EQ(jet.setVelocityDist(0, J::FxClass::kGaussian), 0u);
       EXPECT_EQ(jet.setVelocityDist(2, J::FxClass::kGaussian), 0u);
       EXPECT_EQ(jet.setAddEmitterVelocity(true), 0u);
       EXPECT_EQ(jet.setIntersectable(true), 0u);
     },
     [] {
       J::FxSourceCuboid jet = J::FxSourceCuboid::find("jet");
       ASSERT_TRUE(jet.valid());
       EXPECT_TRUE(J::FxSource::cast(jet) == jet);
       EXPECT_EQ(jet.generationRate(), 40.0f);
       EXPECT_TRUE(same(jet.gravity(), Maths::Vec3<float>(0.0f, -9.75f, 0.0f)));
       EXPECT_TRUE(jet.fxClassSequence() == J::FxClassSequence::find("burst"));
       EXPECT_TRUE(same(jet.locationRange(), Maths::Vec3<float>(1.0f, 2.0f, 3.0f)));
       EXPECT_TRUE(same(jet.velocity(), Maths::Vec3<float>(0.0f, 5.0f, 0.5f)));
       EXPECT_TRUE(same(jet.velocityRange(), Maths::Vec3<float>(0.25f, 0.5f, 0.75f)));
       const J::FxClass::distribution location[] = {J::FxClass::kUniform, J::FxClass::kGaussian, J::FxClass::kUniform};
       const J::FxClass::distribution velocity[] = {J::FxClass::kGaussian, J::FxClass::kUniform, J::FxClass::kGaussian};
       for (unsigned int axis = 0; axis < 3; ++axis) {
         EXPECT_EQ(jet.locationDist(axis), location[axis]) << axis;
         EXPECT_EQ(jet.velocityDist(axis), velocity[axis]) << axis;
       }
       // Not set in this row, so it must stay false beside the emitter velocity flag, which was
       // switched on.
       EXPECT_FALSE(jet.worldVelocity());
       EXPECT_TRUE(jet.addEmitterVelocity());
       EXPECT_TRUE(jet.visible() && jet.intersectable());
     }},
    {"FxInstance",
     [](Database& database) {
       // Both instances share one source, so the difference in their rates can come only from
       // their own settings.
       J::FxInstance fountain = J::FxInstance::create("fountain", J::FxSourceCuboid::find("jet"), stage(), database);
       J::FxInstance drizzle = J::FxInstance::create("drizzle", J::FxSourceCuboid::find("jet"), stage(), database);
       ASSERT_TRUE(fountain.valid() && drizzle.valid());
       EXPECT_FALSE(fountain.overrideGenRate());
       // Before any override the instance reports the rate of its source, the 40 set in the row
       // above.
       EXPECT_EQ(fountain.generationRate(), 40.0f);
       EXPECT_EQ(fountain.setGenerationRate(12.0f), 0u);
       EXPECT_EQ(fountain.setOverrideGenRate(true), 0u);
       // Stores a rate of its own but leaves the override off, so the getter must go on returning
       // 40 and not 3.
       EXPECT_EQ(drizzle.setGenerationRate(3.0f), 0u);
     },
     [] {
       J::FxInstance fountain = J::FxInstance::find("fountain");
       J::FxInstance drizzle = J::FxInstance::find("drizzle");
       ASSERT_TRUE(fountain.valid() && drizzle.valid());
       EXPECT_TRUE(fountain.fxSource() == J::FxSourceCuboid::find("jet"));
       EXPECT_TRUE(fountain.geom() == J::FxSourceCuboid::find("jet"));
       EXPECT_TRUE(fountain.group() == stage());
       EXPECT_TRUE(fountain.overrideGenRate());
       EXPECT_EQ(fountain.generationRate(), 12.0f);
       // Not overriding, the instance emits at its source's rate and keeps its own for later.
       EXPECT_FALSE(drizzle.overrideGenRate());
       EXPECT_EQ(drizzle.generationRate(), 40.0f);
     }},
};

class MediaKindsTest : public JServerTest::DriverlessDatabaseFixture {};

TEST_F(MediaKindsTest, EachSetterIsReadBackInMemoryAndByAFreshProcess) {
  {
    // The handle lives in this inner block so that the database is released before the child opens
    // the file.
    Database database = open("media.j", Database::kReadModifyCreate);
    for (const KindCase& kind : kKinds) {
      SCOPED_TRACE(kind.kind);
      // Building and checking row by row tests the values in memory, before anything is read back
      // from the file. A failed assertion leaves only that row's function, and the loop goes on.
      kind.build(database);
      kind.check();
    }
    EXPECT_EQ(database.save(), 0u);
  }
  EXPECT_EQ(JkitTesting::runTestsInChild("MediaKindsChild.*", {std::string(kChildDatabase) + "=" + file("media.j")}),
            0);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
}

// Run by the test above in a child process.
TEST(MediaKindsChild, EveryValueReadsBack) {
  const char* path = getenv(kChildDatabase);
  // Without the variable there is no database to read, so an ordinary run of the suite skips this
  // test.
  if (!path) GTEST_SKIP() << "run by the parent test only";
  JServerTest::withoutDriverLibraries(true);
  // Must exist before the database is opened, so that messages logged while loading are caught
  // too. This test has no fixture to provide it.
  JkitTesting::LogCapture log;
  Database database = Database::open(path, Database::kRead);
  ASSERT_TRUE(database.valid());
  // The child only checks: it builds nothing, so the values can come from nowhere but the file.
  // All rows were built before the save, so this also shows that no later row disturbed an earlier
  // one.
  for (const KindCase& kind : kKinds) {
    SCOPED_TRACE(kind.kind);
    kind.check();
  }
  // The AnimationBundle row attached a playback that exists only in the parent's run. Had a
  // reference to it been stored, this process would have nothing to match it with.
  EXPECT_FALSE(log.warningMentions("Could not resolve")) << "a stored object names a run-time one";
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

}  // namespace
