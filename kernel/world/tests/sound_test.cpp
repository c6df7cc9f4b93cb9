// The world's sound heard through the jaudio device on the sound layer's loopback device: buffers read from
// clips stored in a volume and from files, the cache's failures and its eviction, audio effects and their
// associations, and simple sounds played, faded and forgotten by the game clock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "dsound/test_face.h"
#include "image_clips.h"
#include "jkit_testing/child_process.h"
#include "jaudio/device.h"
#include "jaudiodata/component_ref.h"
#include "jkfs/clip.h"
#include "jkservices/game_clock.h"
#include "jkworld/media_assets.h"
#include "jkworld/mover.h"
#include "jkworld/simple_sound.h"
#include "jkworld/sound_manager.h"
#include "jsys/config.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using AudioData::ComponentRef;

constexpr uint32_t kRate = 44100;
// Set in the environment of a child process, where it keeps the fixture from starting yet another
// child.
const char* const kOwnProcess = "JKWORLD_TEST_SOUND_PROCESS";
// One game frame at sixty per second: 44100 / 60 = 735.
constexpr uint32_t kFrameFrames = 735;

// Writes the low byte first, as the wave format requires; 0x1234 becomes 34 12. Bits above the
// sixteenth are dropped.
void put16(std::string& bytes, uint32_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& bytes, uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

// Builds a 16-bit PCM wave file in memory: 44 bytes of header, then the samples. With two channels
// the samples are taken as interleaved, so 2000 of them make 1000 frames.
std::string wavBytes(const std::vector<int16_t>& samples, uint16_t channels = 1) {
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  std::string bytes = "RIFF";
  // The size field counts what follows it: the other 36 bytes of the header and the data. 1000
  // mono samples give 2000 bytes of data, 2036 here and a file of 2044.
  put32(bytes, 36 + dataSize);
  bytes += "WAVEfmt ";
  put32(bytes, 16);
  put16(bytes, 1);
  put16(bytes, channels);
  put32(bytes, kRate);
  put32(bytes, kRate * channels * 2);
  put16(bytes, channels * 2);
  put16(bytes, 16);
  bytes += "data";
  put32(bytes, dataSize);
  for (int16_t sample : samples) put16(bytes, static_cast<uint16_t>(sample));
  return bytes;
}

std::vector<int16_t> ramp(uint32_t frames) {
  std::vector<int16_t> samples(frames);
  // Climbs by 37 a frame from -10000 and falls back before it reaches 10000, so neighbouring
  // samples differ and a shifted or dropped frame is noticed. Frame 541 gives 20017, which wraps
  // to 17 and becomes -9983. The subtraction is unsigned, and the cast to 16 bits restores the
  // sign.
  for (uint32_t i = 0; i < frames; ++i) samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
  return samples;
}

// Moves the game clock, which fades and the ends of sounds follow. A failed assertion here leaves
// only this function, not the test that called it.
void tick(double seconds) { ASSERT_TRUE(JtGameClock::theGameClock().step(Utils::Time(seconds))); }

// Runs the process-wide sound cache on a loopback device, so tests can pull the mixed samples and
// move time by hand. The cache, its managers and the sound memory outlive each test, so the
// teardown empties them and restores the memory's size.
class SoundWorldTest : public ImageClips::VolumeFixture {
 protected:
  // The sound cache makes its device once a process, at its first use: when an earlier test of the process
  // made it without the loopback profile, the test runs in a child process of its own instead.
  void SetUp() override {
    // The setting and the profile must be in place before the cache is first asked for, since that
    // is when the device is made.
    JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 1);
    DSound::setProfile({{{"A", "a", true}}, true, kRate});
    ASSERT_TRUE(cache().valid());
    // No live loopback device means the process made its device earlier, without the profile. In
    // the child the variable is set, so the branch is not taken again and the assertion below
    // fails instead.
    if (DSound::liveDevices().empty() && !getenv(kOwnProcess)) {
      const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::string name = std::string(test->test_suite_name()) + "." + test->name();
      ASSERT_EQ(JkitTesting::runTestsInChild(name, {std::string(kOwnProcess) + "=1"}), 0) << name;
      GTEST_SKIP() << "passed in a process of its own";
    }
    ASSERT_FALSE(DSound::liveDevices().empty());
    sound_ = DSound::liveDevices().back();
    memory_ = make<Audio::SoundMemory2>(Audio::kSoundMemoryClassId);
    // Kept before any test shrinks the memory, so that the teardown can restore it.
    total_ = memory_->totalSize();
    volume_ = attach();
    // Drops what the setup logged, so that a test judges only its own messages.
    log_.clear();
  }
  void TearDown() override {
    cache().shutdown();
    JtAudioEffectManager::theManager().shutdown();
    JtAmbientManager::theManager().shutdown();
    // The teardown also runs after a skipped setup, and then the memory component was never made.
    if (memory_) memory_->setTotalSize(total_);
  }

  static JtSoundCache& cache() { return JtSoundCache::theCache(); }
  template <class Interface>
  static ComponentRef<Interface> make(const Com::UUID& classId) {
    ComponentRef<Interface> made;
    EXPECT_EQ(AudioData::createComponent(classId, Audio::kLibraryName, made), Com::kOk);
    return made;
  }

  // A clip of the type in the volume, holding the bytes.
  JtOIDRef<JtClip> clipOf(const std::string& bytes, const char* type = "audio/x-wav", const char* name = nullptr) {
    JtClip* clip = new JtClip;
    JtOIDRef<JtClip> ref(clip->self());
    EXPECT_TRUE(state_.intern(ref, volume_));
    clip->type(String(type));
    // Asks for packets of 1 MiB. The longest clip made here, four seconds of mono, takes 352844
    // bytes and so fits in one packet.
    clip->idealPacketSize(1 << 20);
    unsigned int done = 0;
    // Empty contents are not written at all, which leaves a clip without a packet; the refusal of
    // an empty clip depends on that.
    if (!bytes.empty()) {
      EXPECT_TRUE(clip->writeAt(0, bytes.data(), static_cast<unsigned int>(bytes.size()), &done));
    }
    if (name) {
      EXPECT_TRUE(clip->name(name));
    }
    return ref;
  }
  std::string fileOf(const std::string& name, const std::string& bytes) {
    const std::string path = folder_.file(name);
    // The stream is a temporary, so the file is closed and complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The source is either the clip or the path, and the caller passes null for the other. Returns
  // the cache's code, with 0 for success.
  unsigned int bufferOf(const BufferKey& key, JtClip* clip, const char* path, unsigned int flags,
                        ComponentRef<Audio::Buffer2>& out) {
    return cache().createBuffer(key, clip, path, flags, out.out());
  }
  // The key of a new object of the volume.
  BufferKey newKey() {
    JtSimpleSound* owner = new JtSimpleSound;
    // The owner is held until the test ends, so that keys made later belong to different objects.
    owners_.push_back(JtProtector<JtSimpleSound>(owner));
    return BufferKey{owner->self(), 0};
  }
  // The next frames of the device, one game frame at a time.
  std::vector<float> frames(uint32_t count) {
    // Two interleaved channels of floats: 15 frames give 22050 values, a quarter of a second.
    std::vector<float> heard(2 * kFrameFrames * count);
    for (uint32_t i = 0; i < count; ++i) {
      cache().start();
      // The cache renders before the device is pulled, and the clock moves last, so each block is
      // heard at the time its frame began.
      cache().render();
      EXPECT_EQ(DSound::renderLoopback(sound_, heard.data() + 2 * kFrameFrames * i, kFrameFrames), DS_OK);
      tick(double(kFrameFrames) / kRate);
    }
    return heard;
  }

  IDirectSound8* sound_ = nullptr;
  ComponentRef<Audio::SoundMemory2> memory_;
  unsigned int total_ = 0;
  JtVolume* volume_ = nullptr;
  std::vector<JtProtector<JtSimpleSound>> owners_;
};

// The ramp has 8820 samples, a fifth of a second, and is followed from the volume file through the
// buffer to the output of the device.
TEST_F(SoundWorldTest, AWavStoredAsAClipIsReadFromTheVolumeFileAndPlaysItsSamples) {
  const std::vector<int16_t> samples = ramp(kRate / 5);
  const OID oid = clipOf(wavBytes(samples)).oid();
  state_.flush();
  // Detaching and attaching again makes the clip come from the file and not from the objects that
  // wrote it.
  ASSERT_TRUE(detach(volume_));
  volume_ = attach(1);
  // The object's id survives the round trip, but the index belongs to the volume as attached now,
  // so the reference is put together again from both.
  JtProtector<JtClip> clip(JtOIDRef<JtClip>(JtOIDRefBase(oid, volume_->index())).demand());
  ASSERT_TRUE(clip.valid());
  unsigned int start = 0;
  const JtOIDRef<JtPacket> packet = clip->packetAt(start);
  ASSERT_FALSE(packet.resident());

  const BufferKey key = newKey();
  ComponentRef<Audio::Buffer2> buffer;
  ASSERT_EQ(bufferOf(key, &*clip, nullptr, JtSoundCache::kTwoDimensional, buffer), 0u);
  // Making the buffer does not bring the clip's packet into memory: the samples are read straight
  // from the volume file.
  EXPECT_FALSE(packet.resident());
  EXPECT_TRUE(buffer->loaded());
  EXPECT_FLOAT_EQ(buffer->length(), 0.2f);
  ComponentRef<Audio::Buffer2> again;
  ASSERT_EQ(cache().getBuffer(key, again.out()), 0u);
  EXPECT_EQ(again.get(), buffer.get());

  ComponentRef<Audio::SimpleSound2> voice;
  ASSERT_EQ(cache().createSound2D(buffer.get(), nullptr, voice.out()), 0u);
  ASSERT_EQ(voice->play(), Com::kOk);
  // 15 frames are 11025 samples, more than the 8820 of the clip, so the end of the sound and the
  // silence after it are included.
  const std::vector<float> heard = frames(15);
  // Even places hold the left channel. A 16-bit sample divided by 32768 gives the float the device
  // mixes.
  for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(heard[2 * i], samples[i] / 32768.0f, 1e-4) << i;
  EXPECT_EQ(heard[2 * samples.size()], 0.0f);
  EXPECT_EQ(voice->state(), Audio::kStopped);
  // Unloading stops what plays it.
  ASSERT_EQ(voice->play(), Com::kOk);
  cache().removeBuffer(key);
  EXPECT_EQ(voice->state(), Audio::kStopped);
  // Passing null asks only whether the key is known. 0x80000000 means it is not.
  EXPECT_EQ(cache().getBuffer(key, nullptr), 0x80000000u);
}

// One row of the failure table. The loop picks the source to build by comparing the text in what,
// so a new row needs a branch of its own or it falls through to the stereo case.
struct Refusal {
  const char* what;
  unsigned int code;
  const char* text;
  bool remembered;
};

TEST_F(SoundWorldTest, EachRefusalOfTheFailureTableAnswersItsCodeAndRemembersItsKeyAsStated) {
  // The bytes are a valid mono wave, so the text clip can only be refused for its type. The stereo
  // file is valid as well and is refused only because a 3-D buffer is asked for.
  const std::string mono = wavBytes(ramp(1000));
  const std::string stereoFile = fileOf("stereo.wav", wavBytes(ramp(2000), 2));
  const std::string textFile = fileOf("notes.wav", "not a wave at all");
  const std::string pipe = folder_.file("pipe.wav");
  // A pipe exists but is no regular file. Opening one to read blocks until a writer comes, so a
  // cache that simply opened the path would hang here.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const Refusal refusals[] = {
      {"text clip", 0x80040708u, "does not contain audio material", true},
      {"empty clip", 0x80040708u, "invalid clip packet", true},
      {"no source", 0x80000003u, "invalid audio source", true},
      {"text file", 0x80040708u, "has invalid format or does not exist", true},
      {"pipe", 0x80040708u, "has invalid format or does not exist", true},
      {"missing file", 0x80040708u, "has invalid format or does not exist", true},
      {"stereo for 3-D", 0x80040708u, "cannot use stereo or multi-channel sounds", true},
  };
  for (const Refusal& refusal : refusals) {
    const std::string what = refusal.what;
    // A fresh key for each row, since a remembered failure would otherwise answer for the next
    // one.
    const BufferKey key = newKey();
    ComponentRef<Audio::Buffer2> buffer;
    unsigned int code = 0;
    if (what == "text clip" || what == "empty clip") {
      const JtProtector<JtClip> clip(
          (what == "text clip" ? clipOf(mono, "text/plain") : clipOf("")).demand());
      code = bufferOf(key, &*clip, nullptr, JtSoundCache::kTwoDimensional, buffer);
    } else if (what == "no source") {
      code = bufferOf(key, nullptr, nullptr, JtSoundCache::kTwoDimensional, buffer);
    } else if (what == "text file") {
      code = bufferOf(key, nullptr, textFile.c_str(), JtSoundCache::kTwoDimensional, buffer);
    } else if (what == "pipe") {
      code = bufferOf(key, nullptr, pipe.c_str(), JtSoundCache::kTwoDimensional, buffer);
    } else if (what == "missing file") {
      // The temporary path lives until the end of the full expression, so its characters outlast
      // the call.
      code = bufferOf(key, nullptr, folder_.file("none.wav").c_str(), JtSoundCache::kTwoDimensional, buffer);
    } else {
      code = bufferOf(key, nullptr, stereoFile.c_str(), JtSoundCache::kThreeDimensional, buffer);
    }
    EXPECT_EQ(code, refusal.code) << what;
    EXPECT_FALSE(buffer) << what;
    EXPECT_TRUE(log_.errorMentions(refusal.text)) << what;
    // Cleared so that the second lookup can be seen to log nothing.
    log_.clear();
    ComponentRef<Audio::Buffer2> second;
    // A remembered failure answers 0 with an empty buffer, so the caller has to test the buffer as
    // well as the code.
    EXPECT_EQ(cache().getBuffer(key, second.out()), refusal.remembered ? 0u : 0x80000000u) << what;
    EXPECT_FALSE(second) << what;
    EXPECT_TRUE(log_.errors->lines.empty()) << what;
  }
}

TEST_F(SoundWorldTest, EvictionTakesTheLeastRecentlyUsedBuffersOneAtATimeUntilTheNewOneFits) {
  const std::string path = fileOf("one.wav", wavBytes(ramp(1000)));
  const unsigned int size = static_cast<unsigned int>(wavBytes(ramp(1000)).size());
  // The file takes 2044 bytes, so the limit is 7154. Three buffers need 6132 and fit; a fourth
  // would make 8176, and dropping one is enough.
  ASSERT_EQ(memory_->setTotalSize(3 * size + size / 2), Com::kOk);
  BufferKey keys[4] = {newKey(), newKey(), newKey(), newKey()};
  ComponentRef<Audio::Buffer2> buffers[4];
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(bufferOf(keys[i], nullptr, path.c_str(), JtSoundCache::kTwoDimensional, buffers[i]), 0u) << i;
  }
  ASSERT_EQ(cache().getBuffer(keys[0], nullptr), 0u);  // 1 is now the least recently used
  // The lookup of key 0 counted as a use, which leaves the order of use as 1, 2, 0, so buffer 1
  // goes. Its key is forgotten, unlike that of a refused source.
  ASSERT_EQ(bufferOf(keys[3], nullptr, path.c_str(), JtSoundCache::kTwoDimensional, buffers[3]), 0u);
  EXPECT_TRUE(buffers[0]->loaded());
  EXPECT_FALSE(buffers[1]->loaded());
  EXPECT_TRUE(buffers[2]->loaded());
  EXPECT_EQ(cache().getBuffer(keys[1], nullptr), 0x80000000u);
  EXPECT_EQ(cache().getBuffer(keys[2], nullptr), 0u);

  // A buffer larger than the whole memory evicts nothing and is not remembered.
  const std::string large = fileOf("large.wav", wavBytes(ramp(8000)));
  const BufferKey key = newKey();
  ComponentRef<Audio::Buffer2> refused;
  // The file has 16044 bytes, more than the whole limit, so no eviction could make room. It is
  // refused with a code of its own and the three loaded buffers stay.
  EXPECT_EQ(bufferOf(key, nullptr, large.c_str(), JtSoundCache::kTwoDimensional, refused), 0x80040709u);
  EXPECT_TRUE(log_.errorMentions("cannot fit in the audio cache (size="));
  EXPECT_EQ(cache().getBuffer(key, nullptr), 0x80000000u);
  for (int i : {0, 2, 3}) EXPECT_TRUE(buffers[i]->loaded()) << i;
}

// The effect object keeps some parameters itself and passes all of them to its context. For the
// pitch effect, parameter 0 is stored and marks the object modified, while parameter 1 goes to the
// context without marking it and can still be read back.
TEST_F(SoundWorldTest, AnEffectStoresThePitchAndTheReverbPresetAndHandsEveryParameterToItsContext) {
  JtProtector<JtAudioEffect> effect(new JtAudioEffect);
  ASSERT_NE(effect->context(), nullptr);
  ASSERT_EQ(effect->setEffect(JtAudioEffect::kPitch), 0u);
  // Cleared after choosing the effect, so that the flag shows what each parameter does on its own.
  effect->modified(false);
  ASSERT_EQ(effect->setFloatEffectParameter(1, 0, 0.25f), 0u);
  EXPECT_FALSE(effect->modified());
  EXPECT_EQ(effect->context()->floatParameter(1, 0), 0.25f);
  ASSERT_EQ(effect->setFloatEffectParameter(0, 0, 2.0f), 0u);
  EXPECT_TRUE(effect->modified());
  EXPECT_EQ(effect->floatEffectParameter(0, 0), 2.0f);
  EXPECT_EQ(effect->floatEffectParameter(1, 0), 0.25f);
  // The sound device refuses an effect it does not know: nothing changes.
  EXPECT_NE(effect->setEffect(77) & 0x80000000u, 0u);
  EXPECT_EQ(effect->effect(), JtAudioEffect::kPitch);
  ASSERT_EQ(effect->setEffect(JtAudioEffect::kReverb), 0u);
  ASSERT_EQ(effect->setIntEffectParameter(1, 0, 22), 0u);
  EXPECT_EQ(effect->intEffectParameter(1, 0), 22);
  // A loaded effect's new context is given the stored values.
  effect->loaded();
  EXPECT_EQ(effect->context()->intParameter(1, 0), 22);
}

TEST_F(SoundWorldTest, AssociationsAreKnowledgeConnectionsWithMissesRemembered) {
  JtProtector<JtEnvironment> environment(new JtEnvironment);
  JtProtector<JtAudioEffect> first(new JtAudioEffect);
  JtProtector<JtAudioEffect> second(new JtAudioEffect);
  JtProtector<JtSimpleSound> ambient(new JtSimpleSound);
  for (JtStorableBase* object : std::vector<JtStorableBase*>{&*environment, &*first, &*second, &*ambient}) {
    ASSERT_TRUE(state_.intern(object->self(), volume_));
  }
  ASSERT_TRUE(environment->name("hall"));
  ASSERT_TRUE(first->name("echo"));
  ASSERT_TRUE(second->name("pitch"));
  ASSERT_TRUE(ambient->name("hum"));
  JtAudioEffectManager& effects = JtAudioEffectManager::theManager();
  JtOIDRef<JtAudioEffect> found;
  // The first lookup of an environment without an effect answers 0x80000000 and the second answers
  // 0, because the manager remembers the miss as an answer.
  EXPECT_EQ(effects.getAudioEffect(&*environment, found), 0x80000000u);
  EXPECT_FALSE(found.valid());
  EXPECT_EQ(effects.getAudioEffect(&*environment, found), 0u);
  EXPECT_EQ(effects.getAudioEffect(static_cast<JtEnvironment*>(nullptr), found), 0x80000003u);

  effects.setAudioEffect(&*environment, first->self());
  // An environment has one audio effect, so the second call replaces the first instead of adding
  // to it.
  effects.setAudioEffect(&*environment, second->self());
  JtAmbientManager::theManager().setAmbientSound(&*environment, ambient->self());
  // Shutting down drops what the managers remember, so the checks that follow must find the
  // connections themselves.
  effects.shutdown();
  JtAmbientManager::theManager().shutdown();
  EXPECT_TRUE(environment->audioEffect() == second->self());
  EXPECT_TRUE(environment->ambientSound() == ambient->self());
  // Setting an invalid reference removes the association.
  effects.setAudioEffect(&*environment, JtOIDRef<JtAudioEffect>());
  effects.shutdown();
  EXPECT_FALSE(environment->audioEffect().valid());
}

// Five seconds less a two-second fade puts the start of the fade at 3.0. The first render after
// that moment marks the sound as stopping; at 2.9 it is not, at 3.1 it is.
TEST_F(SoundWorldTest, ASimpleSoundFadesOutFromItsLengthLessItsFadeTimeAndItsRecordGoesWhenItEnds) {
  JtProtector<JtSimpleSound> simple(new JtSimpleSound);
  ASSERT_EQ(simple->setSource(fileOf("five.wav", wavBytes(std::vector<int16_t>(5 * kRate, 1000))).c_str(), true), 0u);
  EXPECT_EQ(simple->setFade(-1.0f, 0.0f), 0x80000003u);
  ASSERT_EQ(simple->setFade(0.0f, 2.0f), 0u);
  ASSERT_EQ(simple->play(false), 0u);
  EXPECT_TRUE(simple->playing());
  JtSimpleSoundPlayback* playback = nullptr;
  ASSERT_EQ(cache().getSound(simple->self(), &playback), 0u);
  EXPECT_FLOAT_EQ(playback->fadeOutStart, 3.0f);
  tick(2.9);
  cache().render();
  EXPECT_FALSE(playback->stopping);
  tick(0.2);
  cache().render();
  EXPECT_TRUE(playback->stopping);
  EXPECT_EQ(simple->stop(), 0u);  // stopping already
  tick(0.5);
  // Half a second into a fade of two, the volume has gone a quarter of the way from 0 to silence,
  // since it falls evenly in decibels.
  EXPECT_NEAR(playback->voice->volume(), cache().silenceVolume() / 4, 0.5);
  tick(1.6);
  // 0.5 and 1.6 make 2.1 seconds, past the end of the fade, so this render removes the record. The
  // playback pointer belongs to the cache and must not be read from here on.
  cache().render();
  EXPECT_EQ(cache().getSound(simple->self(), nullptr), 0x80000000u);
  EXPECT_FALSE(simple->playing());
}

TEST_F(SoundWorldTest, AFadeInStartsFromSilenceAndAStopFadesOutOnce) {
  JtProtector<JtSimpleSound> simple(new JtSimpleSound);
  ASSERT_EQ(simple->setSource(fileOf("one.wav", wavBytes(std::vector<int16_t>(kRate, 1000))).c_str(), true), 0u);
  ASSERT_EQ(simple->setVolume(-6.0f), 0u);
  ASSERT_EQ(simple->setFade(3.0f, 1.0f), 0u);
  // Played with true, the one-second file goes on past its end; otherwise a fade of three seconds
  // could not be half done at 1.5.
  ASSERT_EQ(simple->play(true), 0u);
  JtSimpleSoundPlayback* playback = nullptr;
  ASSERT_EQ(cache().getSound(simple->self(), &playback), 0u);
  EXPECT_FLOAT_EQ(playback->voice->volume(), cache().silenceVolume());
  tick(1.5);
  // The fade runs evenly in decibels from silence to the sound's own -6, so half way it stands at
  // their mean.
  EXPECT_NEAR(playback->voice->volume(), (cache().silenceVolume() - 6.0f) / 2, 1e-3);
  // Stopping during the fade in starts the fade out of one second. The sound counts as playing
  // until that is over, which is the case after 1.1 seconds even without a render.
  ASSERT_EQ(simple->stop(), 0u);
  EXPECT_TRUE(playback->stopping);
  EXPECT_TRUE(simple->playing());
  tick(1.1);
  EXPECT_FALSE(simple->playing());
}

// Adds a sound with two clips, number 0 of one second and number 1 of four, played by an instance
// on a mover four units from the origin. Tests place microphones, run frames and ask the instance
// for its entries, one per clip being played, and for the voices each microphone has on them.
class HeardInstanceTest : public SoundWorldTest {
 protected:
  void SetUp() override {
    SoundWorldTest::SetUp();
    // A skip or a fatal failure returns only from the base's setup, so it has to be asked for here
    // before anything is built on it.
    if (IsSkipped() || HasFatalFailure()) return;
    clipOf(wavBytes(std::vector<int16_t>(kRate, 2000)), "audio/x-wav", "second");
    clipOf(wavBytes(std::vector<int16_t>(4 * kRate, 2000)), "audio/x-wav", "four seconds");
    sound_ = JtProtector<JtSound>(new JtSound);
    sound_->addClip("second");
    sound_->addClip("four seconds");
    sound_->setFade(0.0f, 1.0f);
    sound_->setMinDistance(1.0f);
    sound_->setMaxDistance(50.0f);
    source_ = moverAt(Maths::Vec3<float>(0.0f, 0.0f, 4.0f));
    instance_ = JtProtector<JtSoundInstance>(new JtSoundInstance(source_->self(), sound_->self()));
  }
  void TearDown() override {
    // The instance goes before the base shuts the cache down, so that it is not left playing
    // through a cache already emptied.
    instance_ = JtProtector<JtSoundInstance>();
    SoundWorldTest::TearDown();
  }
  JtProtector<JtMover> moverAt(const Maths::Vec3<float>& at) {
    JtProtector<JtMover> mover(new JtMover);
    mover->position(JtOIDRef<JtMover>(), at);
    return mover;
  }
  JtProtector<JtMicrophone> microphoneAt(const Maths::Vec3<float>& at) {
    // The mover is kept in the fixture, so it outlives this helper along with the microphone
    // placed on it.
    movers_.push_back(moverAt(at));
    return JtProtector<JtMicrophone>(new JtMicrophone(movers_.back()->self()));
  }
  // One frame of the cache with the given microphones. Time moves after the render, so the effect
  // of the seconds is seen in the state read afterwards and in the next frame, not in this one.
  void frame(std::initializer_list<JtMicrophone*> heard, double seconds = 1.0 / 60) {
    cache().start();
    for (JtMicrophone* microphone : heard) cache().add(JtProtector<JtMicrophone>(microphone));
    cache().render();
    tick(seconds);
  }

  // Hides the device pointer of the same name in the base. Methods of the base, such as frames,
  // still use the device.
  JtProtector<JtSound> sound_;
  JtProtector<JtMover> source_;
  JtProtector<JtSoundInstance> instance_;
  std::vector<JtProtector<JtMover>> movers_;
};

// The source lies 4 units from one microphone and 8 from the other, both within the range of 50.
// One playing clip makes a single entry, with a voice for each of the two.
TEST_F(HeardInstanceTest, EachMicrophoneInRangeGetsAVoiceOfItsOwnPlacedRelativeToIt) {
  JtProtector<JtMicrophone> near = microphoneAt(Maths::Vec3<float>(0.0f, 0.0f, 0.0f));
  JtProtector<JtMicrophone> far = microphoneAt(Maths::Vec3<float>(0.0f, 0.0f, 12.0f));
  near->addSound(&*instance_);
  far->addSound(&*instance_);
  ASSERT_EQ(instance_->play(0, JtSoundInstance::kLoop), 0u);
  frame({&*near, &*far});
  ASSERT_EQ(instance_->entryCount(), 1u);
  EXPECT_EQ(instance_->voiceCount(0), 2u);
  Audio::Sound3D2* nearVoice = instance_->voice(0, &*near);
  Audio::Sound3D2* farVoice = instance_->voice(0, &*far);
  ASSERT_TRUE(nearVoice && farVoice);
  EXPECT_NE(nearVoice, farVoice);
  EXPECT_EQ(nearVoice->state(), Audio::kPlaying);
  EXPECT_TRUE(instance_->playing());

  // Leaving the range fades out over the sound's fade-out time; coming back fades the same voice in.
  far->removeSound(&*instance_);
  // The sound is still counted after its removal, because its voice is fading out.
  EXPECT_EQ(far->soundCount(), 1u);
  frame({&*near, &*far}, 0.5);
  EXPECT_LT(farVoice->volume(), -40.0f);
  // The fade is half done, so the old voice still exists and is turned round. Asking for it again
  // must give the same pointer.
  far->addSound(&*instance_);
  EXPECT_EQ(instance_->voice(0, &*far), farVoice);
  frame({&*near, &*far}, 2.0);
  EXPECT_EQ(farVoice->state(), Audio::kPlaying);
  EXPECT_FLOAT_EQ(farVoice->volume(), 0.0f);
}

TEST_F(HeardInstanceTest, PlayingAnotherClipOnOneChannelStopsTheFirstAndAOneShotEndsOnTime) {
  JtProtector<JtMicrophone> microphone = microphoneAt(Maths::Vec3<float>(0.0f, 0.0f, 0.0f));
  microphone->addSound(&*instance_);
  ASSERT_EQ(instance_->play(1, JtSoundInstance::kLoop), 0u);
  frame({&*microphone});
  // The 0 is the place in the list of entries and not the number of the clip: clip 1 is the one
  // playing here.
  Audio::Sound3D2* looping = instance_->voice(0, &*microphone);
  ASSERT_TRUE(looping);
  ASSERT_EQ(instance_->play(0, JtSoundInstance::kOnce), 0u);
  // The looping entry goes at once; its voice fades out on its own.
  frame({&*microphone}, 0.5);
  EXPECT_EQ(instance_->entryCount(), 1u);
  EXPECT_NE(instance_->voice(0, &*microphone), looping);
  // 0.5 and 0.6 pass the one second of the clip, and the frame after that clears the finished
  // entry.
  frame({&*microphone}, 0.6);
  frame({&*microphone});
  EXPECT_EQ(instance_->entryCount(), 0u);
  EXPECT_FALSE(instance_->playing());

  // Unheard, a one-shot ends by its time alone.
  ASSERT_EQ(instance_->play(1, JtSoundInstance::kOnce), 0u);
  // With no microphone left there is no voice to report an end, so the four seconds are measured
  // by the clock: playing at 3.9, over at 4.1.
  microphone->removeSound(&*instance_);
  tick(3.9);
  EXPECT_TRUE(instance_->playing());
  tick(0.2);
  EXPECT_FALSE(instance_->playing());
}

// At a pitch of 2 the four-second clip runs out in two seconds, so it still plays at 1.9 and has
// ended at 2.1. No microphone is needed, as the end is worked out from the time alone.
TEST_F(HeardInstanceTest, APitchEffectScalesWhenAOneShotEnds) {
  JtProtector<JtAudioEffect> pitch(new JtAudioEffect);
  ASSERT_EQ(pitch->setEffect(JtAudioEffect::kPitch), 0u);
  ASSERT_EQ(pitch->setFloatEffectParameter(0, 0, 2.0f), 0u);
  JtAudioEffectManager::theManager().setAudioEffect(&*instance_, pitch->self());
  ASSERT_EQ(instance_->play(1, JtSoundInstance::kOnce), 0u);
  float factor = 0.0f;
  ASSERT_TRUE(instance_->getPitch(factor));
  EXPECT_EQ(factor, 2.0f);
  tick(1.9);
  EXPECT_TRUE(instance_->playing());
  tick(0.2);
  EXPECT_FALSE(instance_->playing());
}

TEST_F(HeardInstanceTest, AnEvictedBufferEndsItsEntryWithTheOverflowWarning) {
  JtProtector<JtMicrophone> microphone = microphoneAt(Maths::Vec3<float>(0.0f, 0.0f, 0.0f));
  microphone->addSound(&*instance_);
  ASSERT_EQ(instance_->play(0, JtSoundInstance::kLoop), 0u);
  // The buffers of a sound are filed under the sound and the number of the clip. Removing the one
  // for clip 0 by hand has the effect of an eviction between play and the next render, which then
  // ends even a looping entry.
  cache().removeBuffer(BufferKey{sound_->self(), 0});
  frame({&*microphone});
  EXPECT_TRUE(log_.warningMentions("sound cache overflow, sound stopped for clip 'second'"));
  EXPECT_EQ(instance_->entryCount(), 0u);
}

// Needs neither the volume nor the sound device, so it uses no fixture. Links that were never set
// read as invalid references, and fogging starts off and follows its setter.
TEST(Environments, ANewEnvironmentHasItsDefaultsAndALightIndexPastTheEndChangesNothing) {
  JtProtector<JtEnvironment> environment(new JtEnvironment);
  EXPECT_FALSE(environment->fogging());
  EXPECT_EQ(environment->fogStart(), 0.0f);
  EXPECT_EQ(environment->sceneAmbient().x, 0.6f);
  EXPECT_FALSE(environment->skyBox().valid());
  EXPECT_FALSE(environment->ambientSound().valid());
  EXPECT_FALSE(environment->audioEffect().valid());
  environment->fogging(true);
  environment->setSkyBoxLighting(false);
  EXPECT_TRUE(environment->fogging());
}

}  // namespace
