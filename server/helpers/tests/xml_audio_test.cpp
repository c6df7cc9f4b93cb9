// Environments, sounds, sound instances, microphones, simple sounds and audio effects through JML: a scene's
// sound packed and read back into an empty database, and the rules for lights, samples, clips, old volumes,
// effect parameters and the zones that use an environment.
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "jserver/clip.h"
#include "jserver/kinds.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"
#include "xml_test_support.h"

namespace {

using JServerHelpers::JXmlPacker;
using JServerHelpers::JXmlUnpacker;
using Vec3 = Maths::Vec3f;

// Flags, enums and integers become doubles on the way in, so the pattern may hold only floating
// conversions, three at most; numbers it does not use are ignored. A true flag printed with "%.0f"
// gives "1", and text past 159 characters is cut.
std::string format(const char* pattern, double a, double b = 0, double c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

// An invalid handle prints as "-", so a reference lost on the way shows up as a difference in the
// compared text.
std::string nameOf(const J::Object& object) { return object.valid() ? std::string(object.name()) : "-"; }
std::string vec(const Vec3& v) { return format("(%.3f %.3f %.3f)", v.x, v.y, v.z); }

// The light count is not printed by itself, but each light adds a pair of vectors, so a light lost
// or gained still changes the text. Differences below the third decimal do not show.
std::string environmentOf(const J::Environment& e) {
  std::string text = nameOf(e.skyBox()) + format(" %.0f %.3f %.3f ", e.skyBoxLighting(), e.fogStart(), e.fogEnd()) +
                     format("#%.0f %.0f ", e.fogColor().value(), e.fogging()) + vec(e.sceneAmbient()) + " " +
                     nameOf(e.ambientSound()) + " " + nameOf(e.audioEffect());
  for (unsigned int light = 0; light < e.lightCount(); ++light) {
    text += " " + vec(e.lightDirection(light)) + vec(e.lightColor(light));
  }
  return text;
}

// Names come in playing-list order, each followed by a space, so the text of a filled list ends in
// one, as in "c.wav a.wav ". An entry without a valid sample still prints "- ", which keeps a gap
// visible.
std::string samplesOf(const J::Sound& sound) {
  std::string text;
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next()) {
    text += at.sample().valid() ? std::string(at.sample().clipName()) + " " : std::string("- ");
  }
  return text;
}

// The fourth number needs a second call because format() takes three. For the sound made in
// scene() the text begins "5.000 50.000 0.500 1.500 bang.wav crash.wav pitch", and the three flags
// follow as digits run together.
std::string soundOf(const J::Sound& s) {
  return format("%.3f %.3f %.3f ", s.falloff(), s.range(), s.fadeIn()) + format("%.3f ", s.fadeOut()) +
         samplesOf(s) + nameOf(s.effectOverride()) + format(" %.0f%.0f%.0f", s.visible(), s.collider(), s.lightable());
}

std::string soundInstanceOf(const J::SoundInstance& i) {
  return nameOf(i.sound()) + " " + nameOf(i.group()) + format(" %.0f %.3f ", i.multiChannel(), i.volume()) +
         nameOf(i.effectOverride()) + format(" %.0f%.0f", i.visible(), i.disabled());
}

// The input type is printed as the number of its enum value, so the text is only good for
// comparing one microphone with another, not for comparing with a word from a document.
std::string microphoneOf(const J::Microphone& m) {
  return nameOf(m.group()) + format(" %.0f %.3f ", m.inputType(), m.volume()) + nameOf(m.effectOverride()) +
         format(" %.0f", m.intersectable());
}

std::string simpleSoundOf(const J::SimpleSound& s) {
  return format("%.3f %.3f %.3f ", s.volume(), s.fadeIn(), s.fadeOut()) +
         (s.sample().valid() ? std::string(s.sample().clipName()) : std::string("-")) + " " + nameOf(s.audioEffect());
}

// The two parameters read are the ones that scene() sets: the float one on "pitch" and the integer
// one on "reverb". Both are printed for either effect, so a value that landed on the wrong effect
// would also show.
std::string effectOf(const J::AudioEffect& e) {
  return format("%.0f %.3f %.0f", e.effect(), e.floatEffectParameter(0, 0), e.intEffectParameter(1, 0));
}

// The names that the "zoneParentRef" elements of a written document give, in document order.
std::vector<std::string> zoneParentsIn(const std::string& text) {
  std::vector<std::string> names;
  // Searching on from one character past the last hit is enough to reach the next element, as the
  // tag cannot overlap itself.
  for (size_t at = text.find("<zoneParentRef>"); at != std::string::npos; at = text.find("<zoneParentRef>", at + 1)) {
    // The 6 is the length of "<name>", so the position is that of the first letter of the name.
    // Each zoneParentRef is expected to hold a name element; the first one after the tag is taken.
    const size_t name = text.find("<name>", at) + 6;
    names.push_back(text.substr(name, text.find("</name>", name) - name));
  }
  return names;
}

// Each test gets its own folder and database. The helpers form a round trip: scene() fills the
// database, pack() writes objects to a document, unpack() reads one back, and document() wraps
// hand-written elements for cases that the packer would not produce.
class XmlAudioTest : public ::testing::Test {
 protected:
  // The world's sound goes to OpenAL Soft's null output, as in a headless run, so that no sound card is needed.
  XmlAudioTest() {
    // This has to be set before the first database is opened, because the audio library chooses
    // its output when it starts. The last argument replaces a value that is already in the
    // environment.
    setenv("ALSOFT_DRIVERS", "null", 1);
    database_ = open("source.j");
  }
  // The option sits on the handler held by the one registrar of the process, so it outlives the
  // test. Without this reset a test that sets "yes" would change what later tests in the same run
  // write.
  ~XmlAudioTest() override { setZoneParents(""); }

  J::Database open(const char* name) {
    return J::Database::open(folder_.file(name).c_str(), J::Database::kReadModifyCreate);
  }

  void setZoneParents(const char* value) {
    JServerHelpers::JXmlRegistrar::instance()->handlerForTypeName("Environment")->setOption("PackZoneParents", value);
  }

  // The zone "hall" under the sky box of the zone "heavens", heard through a sound "buzz" of two samples placed in "stage", a microphone, an ambient
  // simple sound, and effects of each kind that carries a parameter.
  void scene() {
    // Objects are made before the ones that refer to them: effects and clips, then sounds, then
    // the environment, then the placed instances. One effect carries a float parameter and the
    // other an integer one, so both kinds of parameter element pass through the document.
    J::AudioEffect pitch = J::AudioEffect::create("pitch", database_);
    pitch.setEffect(1);
    pitch.setFloatEffectParameter(0, 0, 1.5f);
    J::AudioEffect reverb = J::AudioEffect::create("reverb", database_);
    reverb.setEffect(3);
    reverb.setIntEffectParameter(1, 0, 7);
    J::Clip::create("bang.wav", "audio/wav", database_);
    J::Clip::create("crash.wav", "audio/wav", database_);
    J::Sound buzz = J::Sound::create("buzz", database_);
    buzz.setFalloff(5.0f);
    buzz.setRange(50.0f);
    // Fade in and fade out get different values, here 0.5 and 1.5, so that swapping them in the
    // document would show in the text.
    buzz.setFade(0.5f, 1.5f);
    buzz.setCollider(true);
    // A clip is created with the full type "audio/wav" but looked up by "audio" alone. The order
    // of the two additions matters, since samplesOf() lists the samples in order.
    buzz.samples().add(J::Sample(J::Clip::find("bang.wav", "audio")));
    buzz.samples().add(J::Sample(J::Clip::find("crash.wav", "audio")));
    buzz.setEffectOverride(pitch);
    J::SimpleSound hum = J::SimpleSound::create("hum", database_);
    hum.setVolume(-6.0f);
    hum.setFade(1.0f, 2.0f);
    hum.setSample(J::Sample(J::Clip::find("bang.wav", "audio")));
    hum.setAudioEffect(reverb);
    J::Zone hall = J::Zone::create("hall", database_);
    J::Group stage = J::Group::create("stage", hall.root(), database_);
    // The sky box lies in a zone of its own, so the environment used by "hall" refers to a group
    // outside that zone. This is why the order in which the zones are packed matters to the round
    // trip.
    J::Group sky = J::Group::create("sky", J::Zone::create("heavens", database_).root(), database_);
    J::Environment air = J::Environment::create("air", database_);
    air.setSkyBox(sky);
    air.setSkyBoxLighting(true);
    air.setFogStart(10.0f);
    air.setFogEnd(90.0f);
    air.setFogColor(Maths::Color4b(10, 20, 30, 255));
    air.setFogging(true);
    air.setSceneAmbient(Vec3(0.25f, 0.5f, 0.75f));
    air.setAmbientSound(hum);
    air.setAudioEffect(reverb);
    air.setLightCount(2);
    // The components within each vector of color differ, and so do the two lights, so mixed-up
    // axes, colors or lights would change the text. The values are binary fractions with at most
    // three decimals, so "%.3f" prints them exactly.
    air.setLight(0, Vec3(0.0f, -1.0f, 0.0f), Vec3(1.0f, 0.5f, 0.25f));
    air.setLight(1, Vec3(1.0f, 0.0f, 0.0f), Vec3(0.125f, 0.25f, 0.5f));
    // This link is what brings the environment into the document: the round trip packs the zone,
    // and the environment follows as something the zone refers to, with its sound, effect and sky
    // box.
    hall.setEnvironment(air);
    J::SoundInstance buzzer = J::SoundInstance::create("buzzer", buzz, stage, database_);
    buzzer.setMultiChannel(true);
    buzzer.setVolume(-3.0f);
    buzzer.setEffectOverride(reverb);
    buzzer.setDisabled(true);
    J::Microphone ear = J::Microphone::create("ear", stage, database_);
    ear.setInputType(J::Microphone::kSimple);
    ear.setVolume(-2.0f);
    ear.setEffectOverride(pitch);
    ear.setIntersectable(true);
  }

  // Each call writes the same "audio.jml", so the text of one result has to be read before the
  // next call. The check is an EXPECT because the ASSERT macros can only be used in functions that
  // return nothing.
  std::string pack(const std::vector<J::Object>& objects) {
    JXmlPacker* packer = JXmlPacker::create();
    // With this on, the objects that the given ones refer to are written too. The round trip hands
    // over two zones, an instance and a microphone, yet expects sounds, effects and the
    // environment back.
    packer->setPackReferenced(true);
    for (const J::Object& object : objects) packer->pack(object);
    const std::string path = folder_.file("audio.jml");
    EXPECT_TRUE(packer->writeFile(path.c_str()));
    delete packer;
    return path;
  }

  // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on and
  // its own checks fail after it.
  void unpack(const std::string& path) {
    JXmlUnpacker* unpacker = JXmlUnpacker::create(path.c_str());
    ASSERT_NE(unpacker, nullptr);
    unpacker->unpack();
    delete unpacker;
  }

  // The elements are inserted as they are, so the caller must pass well-formed XML. The container
  // is given version 1.0; the versions under test belong to the elements inside it.
  std::string document(const std::string& objects) {
    const std::string path = folder_.file("written.jml");
    XmlTest::writeText(path, "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\">" + objects +
                                 "</JObjects>\n");
    return path;
  }

  // Members are destroyed in reverse order, so the database handle goes before the folder that
  // holds its files. The log capture is in place before the constructor opens the first database.
  XmlTest::TempFolder folder_;
  XmlTest::LogCapture log_;
  J::Database database_;
};

TEST_F(XmlAudioTest, EveryTypeComesBackGetterByGetterInAnEmptyDatabase) {
  scene();
  // The state is kept as text rather than as handles, because the source database is let go before
  // the comparison.
  const std::string air = environmentOf(J::Environment::find("air"));
  const std::string buzz = soundOf(J::Sound::find("buzz"));
  const std::string hum = simpleSoundOf(J::SimpleSound::find("hum"));
  const std::string buzzer = soundInstanceOf(J::SoundInstance::find("buzzer"));
  const std::string ear = microphoneOf(J::Microphone::find("ear"));
  const std::string pitch = effectOf(J::AudioEffect::find("pitch"));
  const std::string reverb = effectOf(J::AudioEffect::find("reverb"));
  // The sky box's zone first, so that its groups find their zone when they are read.
  const std::string path = pack({J::Zone::find("heavens"), J::Zone::find("hall"), J::SoundInstance::find("buzzer"),
                                 J::Microphone::find("ear")});
  // The old handle is dropped before the new database is opened. The lookups below name no
  // database, so an object still found in the source would pass for one read from the document.
  database_ = J::Database();
  database_ = open("target.j");
  unpack(path);
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
  // Without a sound device the world's sound warns that it is silent; JML itself warns of nothing.
  for (const std::string& line : log_.warnings->lines) EXPECT_EQ(line.find("|xml|"), std::string::npos) << line;
  EXPECT_EQ(environmentOf(J::Environment::find("air")), air);
  // The zone's link is checked apart, as environmentOf() tells nothing of the zones that use the
  // environment.
  EXPECT_TRUE(J::Zone::find("hall").environment() == J::Environment::find("air"));
  EXPECT_EQ(soundOf(J::Sound::find("buzz")), buzz);
  EXPECT_EQ(simpleSoundOf(J::SimpleSound::find("hum")), hum);
  EXPECT_EQ(soundInstanceOf(J::SoundInstance::find("buzzer")), buzzer);
  EXPECT_EQ(microphoneOf(J::Microphone::find("ear")), ear);
  EXPECT_EQ(effectOf(J::AudioEffect::find("pitch")), pitch);
  EXPECT_EQ(effectOf(J::AudioEffect::find("reverb")), reverb);

  // Read again, nothing changes and the samples are not added twice.
  unpack(path);
  // The log was not cleared after the first reading, so this covers both readings.
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
  EXPECT_EQ(soundOf(J::Sound::find("buzz")), buzz);
  EXPECT_EQ(soundInstanceOf(J::SoundInstance::find("buzzer")), buzzer);
}

TEST_F(XmlAudioTest, LightsAreCountedFromTheElementAndIncompleteOnesDropped) {
  J::Environment air = J::Environment::create("air", database_);
  air.setLightCount(3);
  // The three lights start out equal, so the expected values below do not depend on which old
  // light supplies the components that an element leaves out.
  for (unsigned int light = 0; light < 3; ++light) air.setLight(light, Vec3(1.0f, 1.0f, 1.0f), Vec3(0.5f, 0.5f, 0.5f));
  const auto airOf = [&](const std::string& content) {
    return document("<Environment name=\"air\" majorVer=\"1\" minorVer=\"3\">" + content + "</Environment>");
  };
  // The first element gives only x of the direction and z of the color, and the rest keeps the old
  // values: (2 1 1) and (0.5 0.5 0.25). The second has no color and is dropped, so the third
  // becomes light 1. Its zeros are given explicitly and therefore replace the old 0.5.
  unpack(airOf("<directionalLight><direction><x>2</x></direction><color><z>0.25</z></color></directionalLight>"
               "<directionalLight><direction><y>3</y></direction></directionalLight>"
               "<directionalLight><direction><z>-1</z></direction><color><x>0</x><y>0</y><z>0</z></color>"
               "</directionalLight>"));
  ASSERT_EQ(air.lightCount(), 2u);
  EXPECT_EQ(vec(air.lightDirection(0)) + vec(air.lightColor(0)), "(2.000 1.000 1.000)(0.500 0.500 0.250)");
  EXPECT_EQ(vec(air.lightDirection(1)) + vec(air.lightColor(1)), "(1.000 1.000 -1.000)(0.000 0.000 0.000)");
  // An element without any directionalLight counts zero lights, so the two left from the previous
  // reading go, rather than being kept as an absent value would be.
  unpack(airOf("<fogging>true</fogging>"));
  EXPECT_EQ(air.lightCount(), 0u);
  EXPECT_TRUE(air.fogging());
}

TEST_F(XmlAudioTest, AZoneParentIsReadAndListedOnlyWithTheOption) {
  J::Environment air = J::Environment::create("air", database_);
  J::Zone hall = J::Zone::create("hall", database_);
  J::Zone cellar = J::Zone::create("cellar", database_);
  J::Zone::create("attic", database_);
  // The option governs only writing: it is still unset here, and the reference in the document
  // nevertheless gives "hall" its environment.
  unpack(document("<Environment name=\"air\" majorVer=\"1\" minorVer=\"3\"><zoneParentRef><name>hall</name>"
                  "<type>Zone</type></zoneParentRef></Environment>"));
  EXPECT_TRUE(hall.environment() == air);
  cellar.setEnvironment(air);
  // A zone of a second database uses the same environment, so the list has to reach beyond the
  // environment's own database. A result of 0 from setEnvironment() means success.
  J::Database other = open("other.j");
  J::Zone yard = J::Zone::create("yard", other);
  ASSERT_TRUE(yard.valid());
  ASSERT_EQ(yard.setEnvironment(air), 0u);

  EXPECT_TRUE(zoneParentsIn(XmlTest::textOf(pack({air}))).empty());
  setZoneParents("Yes");
  // The value is matched exactly: "Yes" leaves the list out just as the unset option does, and
  // only "yes" turns it on.
  EXPECT_TRUE(zoneParentsIn(XmlTest::textOf(pack({air}))).empty());
  setZoneParents("yes");
  const std::string text = XmlTest::textOf(pack({air}));
  // "attic" was never given the environment and so is missing, while "yard" follows the zones of
  // the first database.
  EXPECT_EQ(zoneParentsIn(text), (std::vector<std::string>{"hall", "cellar", "yard"}));
}

TEST_F(XmlAudioTest, ASoundsPositionsAreEmptiedBeforeItsClipsAreAdded) {
  for (const char* clip : {"a.wav", "b.wav", "c.wav"}) J::Clip::create(clip, "audio/wav", database_);
  J::Sound buzz = J::Sound::create("buzz", database_);
  buzz.samples().add(J::Sample(J::Clip::find("a.wav", "audio")));
  buzz.samples().add(J::Sample(J::Clip::find("b.wav", "audio")));
  // The sound starts with a.wav and b.wav. The element lists c.wav, gone.wav and a.wav, so b.wav
  // disappears, and the clip that does not exist leaves no gap: the result is "c.wav a.wav " and
  // not "c.wav - a.wav ".
  unpack(document("<Sound name=\"buzz\" majorVer=\"1\" minorVer=\"2\"><clipRef><name>c.wav</name><type>Clip</type>"
                  "</clipRef><clipRef><name>gone.wav</name><type>Clip</type></clipRef><clipRef><name>a.wav</name>"
                  "<type>Clip</type></clipRef><fadeOut>4</fadeOut></Sound>"));
  EXPECT_EQ(samplesOf(buzz), "c.wav a.wav ");
  EXPECT_EQ(buzz.fadeOut(), 4.0f);
  EXPECT_EQ(buzz.fadeIn(), 0.0f);

  // An element whose Geom part cannot be read fails and leaves the samples as they are.
  unpack(document("<Sound name=\"buzz\" majorVer=\"1\" minorVer=\"2\"><clipRef><name>b.wav</name><type>Clip</type>"
                  "</clipRef><Geom majorVer=\"9\" minorVer=\"0\"/></Sound>"));
  EXPECT_TRUE(log_.errorMentions("Bad GeomBase version"));
  // The clipRef stands before the Geom part in that element, yet b.wav must not appear: the old
  // samples may be emptied only after the Geom part has been read successfully.
  EXPECT_EQ(samplesOf(buzz), "c.wav a.wav ");
}

TEST_F(XmlAudioTest, ASimpleSoundKeepsTheSameClipAndAnUnresolvedOneClearsIt) {
  J::Clip::create("a.wav", "audio/wav", database_);
  J::SimpleSound hum = J::SimpleSound::create("hum", database_);
  const auto humWith = [&](const char* clip) {
    return document("<SimpleSound name=\"hum\" majorVer=\"1\" minorVer=\"0\"><clipRef><name>" + std::string(clip) +
                    "</name><type>Clip</type></clipRef></SimpleSound>");
  };
  unpack(humWith("a.wav"));
  ASSERT_TRUE(hum.sample().valid());
  EXPECT_EQ(std::string(hum.sample().clipName()), "a.wav");
  unpack(humWith("a.wav"));
  EXPECT_EQ(std::string(hum.sample().clipName()), "a.wav");
  // A name that finds no clip clears the sample; the sound does not keep the a.wav it had before.
  unpack(humWith("gone.wav"));
  EXPECT_FALSE(hum.sample().valid());
}

// The version is the attribute text as it goes into the element, and the expected value is in
// decibels.
struct VolumeCase {
  const char* version;
  const char* volume;
  float expected;
};

const VolumeCase kVolumes[] = {
    {"majorVer=\"1\" minorVer=\"0\"", "1.0", 0.0f},
    {"majorVer=\"1\" minorVer=\"0\"", "0.0005", -999.0f},
    {"majorVer=\"1\" minorVer=\"0\"", "-0.0005", -999.0f},
    {"majorVer=\"1\" minorVer=\"0\"", "-0.5", -999.0f},
    {"majorVer=\"0\" minorVer=\"7\"", "2.718281828", 25.0f},
    {"majorVer=\"1\" minorVer=\"1\"", "1.0", 1.0f},
    {"majorVer=\"1\" minorVer=\"2\"", "-0.5", -0.5f},
};

TEST_F(XmlAudioTest, OldVolumesAreLevelsConvertedToDecibels) {
  J::Zone hall = J::Zone::create("hall", database_);
  J::Group::create("stage", hall.root(), database_);
  J::Sound::create("buzz", database_);
  // The Instance part keeps version 1.2 in every case, so only the version of the outer element
  // decides how the volume is read.
  const std::string part = "<Instance majorVer=\"1\" minorVer=\"2\"><groupRef><name>stage</name><type>Group</type>"
                           "</groupRef><geomRef><name>buzz</name><type>Sound</type></geomRef></Instance>";
  for (const VolumeCase& entry : kVolumes) {
    SCOPED_TRACE(std::string(entry.version) + " " + entry.volume);
    const std::string volume = "<volume>" + std::string(entry.volume) + "</volume>";
    unpack(document("<SoundInstance name=\"buzzer\" " + std::string(entry.version) + ">" + part + volume +
                    "</SoundInstance><Microphone name=\"ear\" " + entry.version + ">" + part + volume +
                    "</Microphone>"));
    // The tolerance allows for the decimal 2.718281828 being only close to e and for rounding in
    // float arithmetic.
    EXPECT_NEAR(J::SoundInstance::find("buzzer").volume(), entry.expected, 1e-4);
    EXPECT_NEAR(J::Microphone::find("ear").volume(), entry.expected, 1e-4);
  }
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
}

TEST_F(XmlAudioTest, InstancesAndMicrophonesNeedWhatTheyArePlacedWith) {
  J::Zone hall = J::Zone::create("hall", database_);
  J::Group::create("stage", hall.root(), database_);
  J::Clip::create("a.wav", "audio/wav", database_);
  J::Microphone ear = J::Microphone::create("ear", J::Group::find("stage"), database_);
  for (const char* word : {"Head", "Simple", "Elephant"}) {
    // The type is first set to the opposite of what is expected, so an element that left it
    // untouched would fail the check. "Elephant" is no known word and has to give the head type,
    // not keep the simple one.
    ear.setInputType(std::string(word) == "Simple" ? J::Microphone::kHead : J::Microphone::kSimple);
    unpack(document("<Microphone name=\"ear\" majorVer=\"1\" minorVer=\"2\"><Instance majorVer=\"1\" minorVer=\"2\">"
                    "<groupRef><name>stage</name><type>Group</type></groupRef></Instance><type>" +
                    std::string(word) + "</type></Microphone>"));
    EXPECT_EQ(ear.inputType(), std::string(word) == "Simple" ? J::Microphone::kSimple : J::Microphone::kHead) << word;
  }
  // The three readings changed the existing microphone and did not put another in its place.
  EXPECT_TRUE(J::Microphone::find("ear") == ear);
  // The microphone has no group at all. The instance has one, but its geomRef names a clip that
  // does exist, so it is refused for the type of the object and not for a missing name. Both
  // errors are expected from one document, so reading goes on after the first.
  unpack(document("<Microphone name=\"deaf\" majorVer=\"1\" minorVer=\"2\"><Instance majorVer=\"1\" minorVer=\"2\"/>"
                  "</Microphone><SoundInstance name=\"mute\" majorVer=\"1\" minorVer=\"2\"><Instance majorVer=\"1\" "
                  "minorVer=\"2\"><groupRef><name>stage</name><type>Group</type></groupRef><geomRef><name>a.wav</name>"
                  "<type>Clip</type></geomRef></Instance></SoundInstance>"));
  EXPECT_TRUE(log_.errorMentions("Can't create Microphone - invalid Group"));
  EXPECT_TRUE(log_.errorMentions("Invalid geomRef for SoundInstance 'mute'"));
  EXPECT_FALSE(J::Microphone::find("deaf").valid());
  EXPECT_FALSE(J::SoundInstance::find("mute").valid());
}

TEST_F(XmlAudioTest, AnEffectIsWrittenByItsNumberAndReadOnlyFromWholeParameters) {
  J::AudioEffect chorus = J::AudioEffect::create("chorus", database_);
  ASSERT_EQ(chorus.setEffect(100), 0u);
  std::string text = XmlTest::textOf(pack({chorus}));
  EXPECT_NE(text.find("<effect>100</effect>"), std::string::npos);
  // "param" is part of both "floatparam" and "intparam", so one search rules out both for an
  // effect that has no parameters to write.
  EXPECT_EQ(text.find("param"), std::string::npos);
  J::AudioEffect pitch = J::AudioEffect::create("pitch", database_);
  // The second floatparam has no index and is skipped as a whole. Were it read with index 0, it
  // would replace 0.75 with 3.
  unpack(document("<AudioEffect name=\"pitch\" majorVer=\"1\" minorVer=\"2\"><effect>1</effect>"
                  "<floatparam><param>0</param><index>0</index><value>0.75</value></floatparam>"
                  "<floatparam><param>0</param><value>3</value></floatparam></AudioEffect>"));
  EXPECT_EQ(pitch.effect(), 1u);
  EXPECT_EQ(pitch.floatEffectParameter(0, 0), 0.75f);
  text = XmlTest::textOf(pack({pitch}));
  EXPECT_NE(text.find("<floatparam>"), std::string::npos);
  EXPECT_EQ(text.find("<intparam>"), std::string::npos);
}

}  // namespace
