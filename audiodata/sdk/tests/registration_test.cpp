/*
 * Checks that five component classes can be created through the process-wide factory while their
 * library is loaded and not before or after, and that their objects answer the right interface
 * ids. The load and unload sequence needs a process of its own, so one test runs the child test
 * there, switched on by an environment variable. One table of class and interface ids drives the
 * loops, and references handed out by successful raw calls are released by hand.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "audiodata_testing.h"
#include "jkit_testing/child_process.h"
#include "jkit_testing/config_environment.h"
#include "jsys/library.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

constexpr char kChild[] = "JAUDIODATA_REGISTRATION_CHILD";
constexpr Com::UUID kOtherId{0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};

struct ClassAndInterface {
  const char* name;
  Com::UUID classId;
  Com::UUID interfaceId;
};

const ClassAndInterface kClasses[] = {
    {"location", AudioData::kLocationClassId, AudioData::AudioDataLocation::iid},
    {"format", AudioData::kFormatClassId, AudioData::Format::iid},
    {"sample", AudioData::kSampleClassId, AudioData::Sample::iid},
    {"converter", AudioData::kConverterClassId, AudioData::Converter::iid},
    {"manager", AudioData::kManagerClassId, AudioData::JtManager::iid},
};

// The class made as it stands registered, without naming a library that would be loaded for it.
Com::Result createRegistered(const Com::UUID& classId, Com::Unknown** out) {
  return Com::FactoryManager::createInstance(classId, nullptr, Com::Unknown::iid, reinterpret_cast<void**>(out),
                                             nullptr);
}

TEST(Registration, TheClassesComeWithTheLibraryAndGoWhenItUnloads) {
  EXPECT_EQ(JkitTesting::runTestsInChild("RegistrationChild.*", {std::string(kChild) + "=1"}), 0);
}

// Run by the test above in a fresh process, which has not loaded the library yet.
TEST(RegistrationChild, LoadThenUnload) {
  // In an ordinary run of the whole program another test may already have loaded the library, and
  // the first loop below would then fail.
  if (!getenv(kChild)) GTEST_SKIP() << "run by the parent test only";
  Com::Unknown* object = nullptr;
  for (const ClassAndInterface& entry : kClasses) {
    EXPECT_EQ(createRegistered(entry.classId, &object), Com::kClassNotRegistered) << entry.name;
  }
  JIF_Library library = nullptr;
  ASSERT_EQ(JIF_ImportExternal("libjaudiodata", &library), 0) << JIF_ImportError();
  for (const ClassAndInterface& entry : kClasses) {
    ASSERT_EQ(createRegistered(entry.classId, &object), Com::kOk) << entry.name;
    // Released before the unload below, since the object's code lives in the library.
    object->release();
  }
  ASSERT_EQ(JIF_UnloadExternal(library), 0);
  for (const ClassAndInterface& entry : kClasses) {
    EXPECT_EQ(createRegistered(entry.classId, &object), Com::kClassNotRegistered) << entry.name;
    // On the first pass object still holds the stale pointer of the last class created above, so
    // null proves that a failed creation clears its output.
    EXPECT_EQ(object, nullptr);
  }
}

TEST(Registration, EachComponentAnswersItsInterfaceAndUnknownAndNothingElse) {
  for (const ClassAndInterface& entry : kClasses) {
    SCOPED_TRACE(entry.name);
    void* object = nullptr;
    ASSERT_EQ(Com::FactoryManager::createInstance(entry.classId, nullptr, entry.interfaceId, &object,
                                                  AudioData::kLibraryName),
              Com::kOk);
    auto* unknown = static_cast<Com::Unknown*>(object);
    void* same = nullptr;
    ASSERT_EQ(unknown->queryInterface(entry.interfaceId, &same), Com::kOk);
    EXPECT_EQ(same, object);
    static_cast<Com::Unknown*>(same)->release();
    void* base = nullptr;
    ASSERT_EQ(unknown->queryInterface(Com::Unknown::iid, &base), Com::kOk);
    static_cast<Com::Unknown*>(base)->release();
    // Starts non-null, so that the null expected after the refusal can only come from the call.
    void* other = &object;
    EXPECT_EQ(unknown->queryInterface(kOtherId, &other), Com::kNoInterface);
    EXPECT_EQ(other, nullptr);
    other = &object;
    // Codec is an interface of the audio library itself, yet none of the five classes may claim
    // it.
    EXPECT_EQ(unknown->queryInterface(AudioData::Codec::iid, &other), Com::kNoInterface);
    EXPECT_EQ(other, nullptr);
    unknown->release();
  }
}

TEST(Registration, TheManagerIsOneObjectThatAlsoAnswersItsPlainInterface) {
  AudioDataTesting::ComponentRef<AudioData::JtManager> extended =
      AudioDataTesting::make<AudioData::JtManager>(AudioData::kManagerClassId);
  AudioDataTesting::ComponentRef<AudioData::Manager> plain = AudioDataTesting::makeManager();
  AudioDataTesting::ComponentRef<AudioData::Manager> again = AudioDataTesting::makeManager();
  ASSERT_TRUE(extended && plain && again);
  EXPECT_EQ(plain.get(), again.get());
  EXPECT_EQ(static_cast<AudioData::Manager*>(extended.get()), plain.get());
  unsigned id = 0;
  // Added through one pointer and looked up through the other, which shows that both work on the
  // same file types.
  ASSERT_EQ(plain->addFileType("x-made-once", "once", &id), Com::kOk);
  EXPECT_EQ(extended->fileTypeByExtension("once"), id);
}

}  // namespace
