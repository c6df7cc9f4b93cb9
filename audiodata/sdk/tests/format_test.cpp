/*
 * Exercises locations, formats and WAV reading through the component interfaces, each test on
 * components it makes itself. A location holds one kind of source at a time, and a getter for
 * another kind is refused. A format keeps a mask of valid fields beside the values; merge and
 * matches compare just the fields valid on both sides. The later tests reach the manager through
 * the format, for the names of file types and for a codec that can read the data.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "audiodata_testing.h"

namespace {

using AudioData::AudioDataLocation;
using AudioData::Format;
using AudioDataTesting::ComponentRef;
using AudioDataTesting::makeFormat;

ComponentRef<AudioDataLocation> makeLocation() {
  return AudioDataTesting::make<AudioDataLocation>(AudioData::kLocationClassId);
}

// One location takes the kinds in turn with no reset between them, so each setter must replace
// whatever kind came before.
TEST(Location, EachKindAnswersItsOwnValuesAndRefusesTheOthers) {
  ComponentRef<AudioDataLocation> location = makeLocation();
  EXPECT_EQ(location->kind(), AudioDataLocation::None);
  Utils::String path;
  void* memory = nullptr;
  unsigned size = 0, offset = 0;
  JIF_FileHandle* file = nullptr;
  EXPECT_EQ(location->getFile(path), AudioData::kOtherLocationKind);

  // This address belongs to no real file. The test compares it as a value only, so it relies on
  // the location storing and returning the handle without using it.
  auto* section = reinterpret_cast<JIF_FileHandle*>(0x1000);
  ASSERT_EQ(location->setFileSection(section, 12, 34), Com::kOk);
  EXPECT_EQ(location->kind(), AudioDataLocation::FileSection);
  EXPECT_EQ(location->getFile(path), AudioData::kOtherLocationKind);
  EXPECT_EQ(location->getMemory(&memory, &size), AudioData::kOtherLocationKind);
  EXPECT_EQ(memory, nullptr);
  ASSERT_EQ(location->getFileSection(&file, &offset, &size), Com::kOk);
  EXPECT_EQ(file, section);
  EXPECT_EQ(offset, 12u);
  EXPECT_EQ(size, 34u);

  char block[8];
  ASSERT_EQ(location->setMemory(block, sizeof block), Com::kOk);
  EXPECT_EQ(location->kind(), AudioDataLocation::Memory);
  EXPECT_EQ(location->getFileSection(&file, &offset, &size), AudioData::kOtherLocationKind);
  ASSERT_EQ(location->getMemory(&memory, &size), Com::kOk);
  // The location hands back the caller's own address, not a copy, so the block must outlive the
  // use of the location.
  EXPECT_EQ(memory, block);
  EXPECT_EQ(size, 8u);

  std::string name = "sound.wav";
  ASSERT_EQ(location->setFile(name.c_str()), Com::kOk);
  // Changing the string after setFile shows that the location keeps its own copy of the path.
  name = "changed";
  EXPECT_EQ(location->kind(), AudioDataLocation::File);
  ASSERT_EQ(location->getFile(path), Com::kOk);
  EXPECT_STREQ(path, "sound.wav");
  EXPECT_EQ(location->getMemory(&memory, &size), AudioData::kOtherLocationKind);

  EXPECT_EQ(location->placeholderA(nullptr, nullptr), AudioData::kNotImplemented);
  EXPECT_EQ(location->placeholderB(nullptr, nullptr), AudioData::kNotImplemented);
  EXPECT_EQ(location->placeholderC(nullptr), AudioData::kNotImplemented);
}

// A format with the fields of a 16-bit stereo WAV file at 44.1 kHz.
ComponentRef<Format> cdFormat() {
  ComponentRef<Format> format = makeFormat();
  format->setFileType(AudioData::kWavFile);
  format->setCodeType(AudioData::kPcmCode);
  // Bits per second: 44100 * 16 * 2 = 1411200.
  format->setBitRate(1411200);
  format->setBitsPerSample(16);
  // Bytes of one sample over both channels: 2 * 16 / 8 = 4.
  format->setBlockAlign(4);
  format->setChannels(2);
  // 12 bytes of RIFF head, 8 + 16 of format chunk and 8 of data chunk head make 44.
  format->setDataOffset(44);
  return format;
}

TEST(Format, ANewFormatHasNoValidFieldAndTakesEveryFieldOfTheFormatMergedIn) {
  ComponentRef<Format> format = makeFormat();
  EXPECT_EQ(format->validFields(), 0u);
  EXPECT_EQ(format->extraDataSize(), 0u);
  ComponentRef<Format> full = cdFormat();
  // cdFormat calls just the seven setters, so a full mask shows that each one marks its field
  // valid. Extra data is not needed for it.
  EXPECT_EQ(full->validFields(), AudioData::kAllFormatFields);
  ASSERT_EQ(format->merge(full.get()), Com::kOk);
  EXPECT_EQ(format->validFields(), AudioData::kAllFormatFields);
  EXPECT_EQ(format->fileType(), 1u);
  EXPECT_EQ(format->codeType(), 1u);
  EXPECT_EQ(format->bitRate(), 1411200u);
  EXPECT_EQ(format->bitsPerSample(), 16u);
  EXPECT_EQ(format->blockAlign(), 4u);
  EXPECT_EQ(format->channels(), 2u);
  EXPECT_EQ(format->dataOffset(), 44u);
}

TEST(Format, FieldsValidInBothMustAgreeToMergeAndTheMaskChoosesWhatMatches) {
  ComponentRef<Format> fast = makeFormat();
  ComponentRef<Format> slow = makeFormat();
  fast->setBitRate(176400);
  fast->setChannels(2);
  slow->setBitRate(88200);
  slow->setBitsPerSample(8);
  // Only the bit rate is valid in both, 176400 against 88200; with its bit masked out in the next
  // check, nothing is left to disagree.
  EXPECT_FALSE(fast->matches(slow.get(), AudioData::kAllFormatFields));
  EXPECT_TRUE(fast->matches(slow.get(), AudioData::kAllFormatFields & ~AudioData::kBitRateField));
  EXPECT_EQ(fast->merge(slow.get()), AudioData::kFormatsConflict);
  // A refused merge changes nothing: the sample size that only the other format had is not taken
  // over either.
  EXPECT_EQ(fast->validFields(), AudioData::kBitRateField | AudioData::kChannelsField);
  EXPECT_EQ(fast->bitsPerSample(), 0u);

  // A field valid in only one of them never conflicts.
  ASSERT_EQ(fast->invalidateFields(AudioData::kBitRateField), Com::kOk);
  // Invalidating clears the bit but keeps the stored number, so a getter alone does not tell
  // whether a field is valid.
  EXPECT_EQ(fast->bitRate(), 176400u);
  EXPECT_TRUE(fast->matches(slow.get(), AudioData::kAllFormatFields));
  ASSERT_EQ(fast->merge(slow.get()), Com::kOk);
  EXPECT_EQ(fast->bitRate(), 88200u);
  EXPECT_EQ(fast->bitsPerSample(), 8u);
  EXPECT_EQ(fast->channels(), 2u);

  // The mask is replaced, not added to: the bits for bit rate and sample size go, while their
  // values stay.
  ASSERT_EQ(fast->setValidFields(AudioData::kChannelsField), Com::kOk);
  EXPECT_EQ(fast->validFields(), AudioData::kChannelsField);
  EXPECT_EQ(fast->bitRate(), 88200u);
}

TEST(Format, ExtraDataIsCopiedInAndOutAsFarAsTheBufferReaches) {
  ComponentRef<Format> format = makeFormat();
  unsigned char bytes[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(format->setExtraData(bytes, sizeof bytes), Com::kOk);
  bytes[0] = 99;
  EXPECT_EQ(format->extraDataSize(), 5u);
  unsigned char longer[8];
  // The filler shows how far getExtraData writes: five bytes change and the last three keep 0xEE.
  std::memset(longer, 0xEE, sizeof longer);
  ASSERT_EQ(format->getExtraData(longer, sizeof longer), Com::kOk);
  const unsigned char expectedLonger[] = {1, 2, 3, 4, 5, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(std::memcmp(longer, expectedLonger, sizeof longer), 0);
  unsigned char shorter[3] = {};
  // A short buffer still gives kOk, with 3 of the 5 bytes copied. A caller has to compare with
  // extraDataSize to notice the cut.
  ASSERT_EQ(format->getExtraData(shorter, sizeof shorter), Com::kOk);
  EXPECT_EQ(shorter[2], 3);

  // Merging takes the other's extra data when it has some, and keeps its own otherwise.
  ComponentRef<Format> other = makeFormat();
  ASSERT_EQ(format->merge(other.get()), Com::kOk);
  EXPECT_EQ(format->extraDataSize(), 5u);
  const unsigned char replacement[] = {7, 8};
  other->setExtraData(replacement, sizeof replacement);
  ASSERT_EQ(format->merge(other.get()), Com::kOk);
  // The two new bytes replace all five old ones; nothing is appended.
  ASSERT_EQ(format->extraDataSize(), 2u);
  format->getExtraData(shorter, sizeof shorter);
  EXPECT_EQ(shorter[0], 7);
  EXPECT_EQ(shorter[1], 8);

  ASSERT_EQ(format->setExtraData(nullptr, 0), Com::kOk);
  EXPECT_EQ(format->extraDataSize(), 0u);
}

TEST(Format, FileTypeNamesAndExtensionsComeFromTheManager) {
  struct Case {
    unsigned fileType;
    Com::Result result;
    const char* subtype;
    const char* extension;
  };
  const Case cases[] = {
      {1, Com::kOk, "x-wav", "wav"},
      {2, Com::kOk, "x-vag", "vag"},
      {3, Com::kOk, "x-ms-wma", "wma"},
      {4, Com::kOk, "x-s-vag", "svag"},
      {77, AudioData::kUnknownFileType, "unchanged", "unchanged"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.fileType);
    ComponentRef<Format> format = makeFormat();
    format->setFileType(entry.fileType);
    Utils::String subtype = "unchanged";
    Utils::String extension = "unchanged";
    EXPECT_EQ(format->fileTypeName(subtype), entry.result);
    EXPECT_EQ(format->fileTypeExtension(extension), entry.result);
    EXPECT_STREQ(subtype, entry.subtype);
    EXPECT_STREQ(extension, entry.extension);
  }
  // The stored value is still 1, a known type, but with its bit cleared both lookups answer as for
  // an unknown one.
  ComponentRef<Format> format = makeFormat();
  format->setFileType(1);
  format->invalidateFields(AudioData::kFileTypeField);
  Utils::String subtype;
  EXPECT_EQ(format->fileTypeName(subtype), AudioData::kUnknownFileType);
  EXPECT_EQ(format->fileTypeExtension(subtype), AudioData::kUnknownFileType);
}

TEST(Format, ReadsAWavFileInMemoryThroughTheManagersCodec) {
  std::vector<unsigned char> bytes = AudioDataTesting::wavBytes(2, 44100, std::vector<int16_t>(10, 5), 6);
  ComponentRef<AudioDataLocation> location = AudioDataTesting::memoryLocation(bytes.data(), bytes.size());
  ComponentRef<Format> format = makeFormat();
  unsigned dataSize = 0;
  ASSERT_EQ(format->readFrom(location.get(), &dataSize), Com::kOk);
  EXPECT_EQ(format->validFields(), AudioData::kAllFormatFields);
  EXPECT_EQ(format->bitRate(), 1411200u);
  // This lies 14 bytes past the 44 of the plain layout, so the offset must come from the file
  // itself. The data size counts bytes: 10 samples * 2 = 20.
  EXPECT_EQ(format->dataOffset(), 58u);
  EXPECT_EQ(dataSize, 20u);

  // The location refers to the vector's storage, so this write is seen by the next read without a
  // new location. Resizing the vector here could leave the location pointing at freed memory.
  bytes[20] = 3;  // the format tag of floating-point samples
  ComponentRef<Format> refused = makeFormat();
  EXPECT_EQ(refused->readFrom(location.get(), &dataSize), AudioData::kNoCodecReadsFormat);
  EXPECT_EQ(refused->validFields(), 0u);
}

}  // namespace
