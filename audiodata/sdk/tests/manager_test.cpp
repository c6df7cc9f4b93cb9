/*
 * Tests the manager's tables of file types, code types and codecs, and the order in which it asks
 * codecs. Each ManagerTables test starts a child process that runs the ManagerChild test of the
 * same name, which is skipped elsewhere, so changes to the tables never reach another test. A
 * scripted codec, made through a registered class factory, takes its answers from one global and
 * counts its calls there, which shows whom the manager asked. Within a test the order of steps
 * matters, since removals last and ids count on.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audiodata_testing.h"
#include "jcom/class_factory_base.h"
#include "jkit_testing/child_process.h"

namespace {

using AudioData::Format;
using AudioData::Manager;
using AudioDataTesting::ComponentRef;
using AudioDataTesting::makeFormat;
using AudioDataTesting::makeManager;

// Only the presence of this environment variable is checked, not its value. Set in the parent too,
// it would let the ManagerChild tests run there in one shared process.
constexpr char kChild[] = "JAUDIODATA_MANAGER_CHILD";

// Each table test runs in a fresh process of its own: the manager lives as long as the library and the ids of
// code types count on across the process.
void runInFreshProcess(const std::string& test) {
  // The test name is put together at run time, so renaming a ManagerChild test means changing the
  // string passed here; the compiler cannot notice a mismatch.
  EXPECT_EQ(JkitTesting::runTestsInChild("ManagerChild." + test, {std::string(kChild) + "=1"}), 0);
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and the test would run on.
#define SKIP_UNLESS_CHILD() \
  if (!getenv(kChild)) GTEST_SKIP() << "run by the ManagerTables tests only"

TEST(ManagerTables, BuiltIns) { runInFreshProcess("BuiltIns"); }
TEST(ManagerTables, RemovalAndTheNextIds) { runInFreshProcess("RemovalAndTheNextIds"); }
TEST(ManagerTables, CodecsInPriorityOrder) { runInFreshProcess("CodecsInPriorityOrder"); }
TEST(ManagerTables, FailedCodecLoads) { runInFreshProcess("FailedCodecLoads"); }

// The manager returns the id itself instead of a result code and writes the name to its argument.
// The index is a position from 0, not an id.
std::string codeTypeName(Manager* manager, unsigned index, unsigned& id) {
  Utils::String name;
  id = manager->codeTypeName(index, name);
  return std::string(name);
}

TEST(ManagerChild, BuiltIns) {
  SKIP_UNLESS_CHILD();
  ComponentRef<Manager> manager = makeManager();
  EXPECT_EQ(manager->fileTypeCount(), 4u);
  EXPECT_EQ(manager->fileTypeByName("x-wav"), 1u);
  // Lookups are case-sensitive and answer 0 when nothing matches, which cannot be mistaken for a
  // type because ids start at 1.
  EXPECT_EQ(manager->fileTypeByName("X-WAV"), 0u);
  EXPECT_EQ(manager->fileTypeByName("x-ms-wma"), 3u);
  EXPECT_EQ(manager->fileTypeByExtension("svag"), 4u);
  EXPECT_EQ(manager->fileTypeByExtension("WAV"), 0u);
  Utils::String text;
  EXPECT_EQ(manager->fileTypeName(3, text), Com::kOk);
  EXPECT_STREQ(text, "x-ms-wma");
  EXPECT_EQ(manager->fileTypeExtension(2, text), Com::kOk);
  EXPECT_STREQ(text, "vag");
  EXPECT_EQ(manager->fileTypeName(0, text), AudioData::kUnknownFileType);
  EXPECT_EQ(manager->fileTypeExtension(5, text), AudioData::kUnknownFileType);

  const char* const names[] = {"Pcm", "Microsoft Adpcm", "Vag Adpcm", "Microsoft WMA", "Stereo Vag Adpcm"};
  ASSERT_EQ(manager->codeTypeCount(), 5u);
  for (unsigned index = 0; index < 5; ++index) {
    unsigned id = 0;
    EXPECT_EQ(codeTypeName(manager.get(), index, id), names[index]);
    // Ids equal index + 1 only while nothing has been removed; the next test breaks that link.
    EXPECT_EQ(id, index + 1);
  }
  // Starting from 9 makes the 0 for an index past the end visible as an answer.
  unsigned id = 9;
  EXPECT_EQ(codeTypeName(manager.get(), 5, id), "Unknown code type");
  EXPECT_EQ(id, 0u);

  ASSERT_EQ(manager->codecCount(), 1u);
  Com::UUID classId{};
  ASSERT_EQ(manager->codecClassId(0, classId), Com::kOk);
  EXPECT_EQ(classId, AudioData::kBuiltInCodecClassId);
  EXPECT_EQ(manager->codecClassId(1, classId), AudioData::kOutOfBounds);
  EXPECT_EQ(manager->codecPriority(AudioData::kBuiltInCodecClassId), 100);
  // A class that is not in the codec table gives -1 instead of a priority.
  EXPECT_EQ(manager->codecPriority(AudioData::kFormatClassId), -1);
}

TEST(ManagerChild, RemovalAndTheNextIds) {
  SKIP_UNLESS_CHILD();
  ComponentRef<Manager> manager = makeManager();
  ASSERT_EQ(manager->removeFileType(2), Com::kOk);
  EXPECT_EQ(manager->removeFileType(2), AudioData::kUnknownFileType);
  EXPECT_EQ(manager->fileTypeCount(), 3u);
  ComponentRef<Format> format;
  // removeFileType takes an id, but this takes an index. With id 2 gone the table holds 1, 3 and
  // 4, so index 1 is id 3 and index 3 is out of bounds.
  ASSERT_EQ(manager->fileTypeFormat(1, format.out()), Com::kOk);
  EXPECT_EQ(format->validFields(), AudioData::kFileTypeField);
  EXPECT_EQ(format->fileType(), 3u);
  EXPECT_EQ(manager->fileTypeFormat(3, format.out()), AudioData::kOutOfBounds);
  // The reference held a format before the refused call and is empty after it.
  EXPECT_FALSE(format);

  unsigned id = 0;
  // The new id follows the highest one given, 4, and does not fill the gap at 2. A name already
  // present is accepted: looking it up finds the earlier entry, id 1, until that is removed, and
  // then id 5.
  ASSERT_EQ(manager->addFileType("x-wav", "wave", &id), Com::kOk);
  EXPECT_EQ(id, 5u);
  EXPECT_EQ(manager->fileTypeByName("x-wav"), 1u);
  EXPECT_EQ(manager->fileTypeByExtension("wave"), 5u);
  ASSERT_EQ(manager->removeFileType(1), Com::kOk);
  EXPECT_EQ(manager->fileTypeByName("x-wav"), 5u);
  ASSERT_EQ(manager->addFileType("x-aiff", "aif", &id), Com::kOk);
  EXPECT_EQ(id, 6u);

  // Code types count in the same way: 6 comes after the five built-in ones. Removing id 2 leaves
  // 1, 3, 4, 5 and 6, so index 1 is id 3 and index 4 is id 6.
  ASSERT_EQ(manager->addCodeType("Mu-law", &id), Com::kOk);
  EXPECT_EQ(id, 6u);
  ASSERT_EQ(manager->removeCodeType(2), Com::kOk);
  EXPECT_EQ(manager->removeCodeType(2), AudioData::kUnknownCodeType);
  EXPECT_EQ(manager->codeTypeCount(), 5u);
  EXPECT_EQ(codeTypeName(manager.get(), 1, id), "Vag Adpcm");
  EXPECT_EQ(id, 3u);
  EXPECT_EQ(codeTypeName(manager.get(), 4, id), "Mu-law");
  EXPECT_EQ(id, 6u);
  ASSERT_EQ(manager->addCodeType("A-law", &id), Com::kOk);
  EXPECT_EQ(id, 7u);
}

// A codec of the tests: answers accept and readFormat with set results, and counts the calls.
struct CodecScript {
  // Both answers refuse by default, so the codec takes on no work until a test sets them.
  Com::Result accept = AudioData::kNoCodecConverts;
  Com::Result readFormat = AudioData::kNoCodecReadsFormat;
  int accepts = 0;
  int reads = 0;
};

// Global because the class factory makes the codecs and the tests cannot set up an instance
// directly. Nothing resets it, so counts add up through a test.
CodecScript script;

class ScriptedCodec : public Com::ComObject<AudioData::Codec> {
 public:
  Com::Result placeholder() override { return AudioData::kNotImplemented; }
  Com::Result accept(Format*, Format* destination) override {
    ++script.accepts;
    // Writes the 8 letters into the destination whatever the answer, so that a test can tell
    // whether the manager passed the caller's format or a copy.
    destination->setExtraData("scripted", 8);
    return script.accept;
  }
  Com::Result readFormat(AudioData::AudioDataLocation*, Format* format, unsigned* dataSize) override {
    ++script.reads;
    // 42 is none of the built-in code types and, with the size of 7, marks a format as read by
    // this codec.
    format->setCodeType(42);
    *dataSize = 7;
    return script.readFormat;
  }
  Com::Result openStream(AudioData::Sample*, Format*, AudioData::CodecStream** stream) override {
    *stream = nullptr;
    return AudioData::kNotImplemented;
  }
};

// Known to the factory manager only while a test has a factory registered for it; FailedCodecLoads
// depends on it being unknown at first.
constexpr Com::UUID kScriptedCodecId{0x5C0DEC00, 0x1111, 0x2222, {3, 4, 5, 6, 7, 8, 9, 10}};

// Keeps the scripted codec's class registered for a scope. Declared ahead of the component
// references in a test, it is destroyed after them.
class ScriptedCodecRegistration {
 public:
  ScriptedCodecRegistration() {
    auto* factory = new Com::NonAggregatableClassFactory<ScriptedCodec>;
    Com::FactoryManager::addClassFactory(kScriptedCodecId, factory);
    // Gives up the reference from new; the factory lives on through the one the factory manager
    // holds.
    factory->release();
  }
  ~ScriptedCodecRegistration() { Com::FactoryManager::removeClassFactory(kScriptedCodecId); }
};

// The bit rate follows the channels, 1411200 for two and 705600 for one, so two such formats
// differ in channels but share the 44100 Hz rate.
ComponentRef<Format> pcmFormat(unsigned channels) {
  ComponentRef<Format> format = makeFormat();
  format->setCodeType(AudioData::kPcmCode);
  format->setChannels(channels);
  format->setBitsPerSample(16);
  format->setBitRate(44100 * 16 * channels);
  return format;
}

TEST(ManagerChild, CodecsInPriorityOrder) {
  SKIP_UNLESS_CHILD();
  ScriptedCodecRegistration registration;
  ComponentRef<AudioData::JtManager> manager = AudioDataTesting::make<AudioData::JtManager>(AudioData::kManagerClassId);
  ASSERT_EQ(manager->addCodec(kScriptedCodecId, nullptr), Com::kOk);
  ASSERT_EQ(manager->codecCount(), 2u);
  Com::UUID classId{};
  manager->codecClassId(1, classId);
  // Added codecs start at priority 100, like the built-in one, and go behind those of equal
  // priority.
  EXPECT_EQ(classId, kScriptedCodecId);

  // Asked second, the scripted codec is not reached while the built-in one reads or accepts.
  std::vector<unsigned char> wav = AudioDataTesting::wavBytes(1, 8000, {1, 2, 3});
  ComponentRef<AudioData::AudioDataLocation> location = AudioDataTesting::memoryLocation(wav.data(), wav.size());
  ComponentRef<Format> read = makeFormat();
  unsigned dataSize = 0;
  EXPECT_EQ(manager->readFormat(location.get(), read.get(), &dataSize), Com::kOk);
  EXPECT_EQ(read->codeType(), AudioData::kPcmCode);
  EXPECT_EQ(script.reads, 0);

  // Lower numbers are asked first, so 50 moves ahead of 100.
  ASSERT_EQ(manager->setCodecPriority(kScriptedCodecId, 50), Com::kOk);
  EXPECT_EQ(manager->codecPriority(kScriptedCodecId), 50);
  manager->codecClassId(0, classId);
  EXPECT_EQ(classId, kScriptedCodecId);
  // A positive answer counts as success too: the manager stops at this codec and returns the 1
  // unchanged.
  script.readFormat = 1;
  EXPECT_EQ(manager->readFormat(location.get(), read.get(), &dataSize), 1);
  EXPECT_EQ(read->codeType(), 42u);
  EXPECT_EQ(dataSize, 7u);

  // findCodec takes a non-negative answer; canConvert only an answer of exactly 0.
  ComponentRef<Format> source = pcmFormat(2);
  ComponentRef<Format> wanted = pcmFormat(1);
  script.accept = 1;
  ComponentRef<AudioData::Codec> codec;
  ASSERT_EQ(manager->findCodec(source.get(), wanted.get(), codec.out()), Com::kOk);
  ASSERT_TRUE(codec);
  EXPECT_EQ(codec->placeholder(), AudioData::kNotImplemented);
  // The codec wrote 8 bytes of extra data into the format it was given, yet the caller's has none,
  // so accept was handed a copy.
  EXPECT_EQ(wanted->extraDataSize(), 0u);
  // The scripted 1 is not enough here, so the search goes on to the built-in codec, which accepts
  // stereo to mono. Each of the two searches asked the scripted codec once.
  EXPECT_EQ(manager->canConvert(source.get(), wanted.get()), Com::kOk);
  EXPECT_EQ(script.accepts, 2);
  ComponentRef<Format> adpcm = makeFormat();
  adpcm->setCodeType(2);
  EXPECT_EQ(manager->canConvert(adpcm.get(), wanted.get()), AudioData::kNoCodecConverts);

  // Equal priorities keep the order in which they were set: the built-in codec moves behind.
  ASSERT_EQ(manager->setCodecPriority(AudioData::kBuiltInCodecClassId, 50), Com::kOk);
  manager->codecClassId(0, classId);
  EXPECT_EQ(classId, kScriptedCodecId);
  manager->codecClassId(1, classId);
  EXPECT_EQ(classId, AudioData::kBuiltInCodecClassId);

  script.accept = AudioData::kNoCodecConverts;
  // A non-null value that is never used as a codec, so the null afterwards shows that a failed
  // search clears the output.
  auto* found = reinterpret_cast<AudioData::Codec*>(&script);
  EXPECT_EQ(manager->findCodec(adpcm.get(), wanted.get(), &found), AudioData::kNoCodecConverts);
  EXPECT_EQ(found, nullptr);

  // The same class may be listed twice, now as 50 and 100. Priority lookup and removal both take
  // the first match: the first removal drops the 50 and leaves the 100.
  ASSERT_EQ(manager->addCodec(kScriptedCodecId, nullptr), Com::kOk);
  EXPECT_EQ(manager->codecCount(), 3u);
  EXPECT_EQ(manager->codecPriority(kScriptedCodecId), 50);
  ASSERT_EQ(manager->removeCodec(kScriptedCodecId), Com::kOk);
  EXPECT_EQ(manager->codecPriority(kScriptedCodecId), 100);
  ASSERT_EQ(manager->removeCodec(kScriptedCodecId), Com::kOk);
  EXPECT_EQ(manager->removeCodec(kScriptedCodecId), AudioData::kUnknownCodeType);
  EXPECT_EQ(manager->setCodecPriority(kScriptedCodecId, 1), AudioData::kUnknownCodeType);
  EXPECT_EQ(manager->codecPriority(kScriptedCodecId), -1);
  EXPECT_EQ(manager->codecCount(), 1u);
}

// Makes nothing and still answers success.
class EmptyHandedFactory : public Com::ClassFactoryBase {
 public:
  Com::Result createInstance(Com::Unknown*, const Com::UUID&, void** out) override {
    *out = nullptr;
    return Com::kOk;
  }
};

TEST(ManagerChild, FailedCodecLoads) {
  SKIP_UNLESS_CHILD();
  ComponentRef<AudioData::JtManager> manager = AudioDataTesting::make<AudioData::JtManager>(AudioData::kManagerClassId);
  EXPECT_EQ(manager->addCodec(kScriptedCodecId, nullptr), Com::kClassNotRegistered);
  EXPECT_EQ(manager->addCodec(kScriptedCodecId, "nosuchcodecs"), Com::kClassNotRegistered);
  auto* factory = new EmptyHandedFactory;
  Com::FactoryManager::addClassFactory(kScriptedCodecId, factory);
  factory->release();
  // The factory reports success but delivers no object, so addCodec has to check the pointer as
  // well as the result.
  EXPECT_EQ(manager->addCodec(kScriptedCodecId, nullptr), AudioData::kFailure);
  Com::FactoryManager::removeClassFactory(kScriptedCodecId);
  // None of the three failed attempts left an entry behind.
  EXPECT_EQ(manager->codecCount(), 1u);

  // Without a codec, nothing reads a format and nothing converts.
  ASSERT_EQ(manager->removeCodec(AudioData::kBuiltInCodecClassId), Com::kOk);
  std::vector<unsigned char> wav = AudioDataTesting::wavBytes(1, 8000, {1, 2, 3});
  ComponentRef<AudioData::AudioDataLocation> location = AudioDataTesting::memoryLocation(wav.data(), wav.size());
  ComponentRef<Format> format = makeFormat();
  unsigned dataSize = 0;
  // The format and the sample look for codecs in the same table, so a removal made through this
  // manager reference affects them too.
  EXPECT_EQ(format->readFrom(location.get(), &dataSize), AudioData::kNoCodecReadsFormat);
  ComponentRef<AudioData::Sample> sample = AudioDataTesting::makeSample();
  EXPECT_EQ(sample->setLocation(location.get()), AudioData::kNoCodecReadsFormat);
  ComponentRef<Format> source = pcmFormat(2);
  ComponentRef<Format> wanted = pcmFormat(1);
  // The built-in codec accepts this pair in CodecsInPriorityOrder, so the refusal comes from the
  // empty table and not from the formats.
  EXPECT_EQ(manager->canConvert(source.get(), wanted.get()), AudioData::kNoCodecConverts);
  ComponentRef<AudioData::Codec> codec;
  EXPECT_EQ(manager->findCodec(source.get(), wanted.get(), codec.out()), AudioData::kNoCodecConverts);
}

}  // namespace
