/*
 * Drives a sample through its states and checks which calls each state allows and where its byte
 * ranges end. A new sample has no location; setLocation makes it a read-only view of existing
 * audio that a codec can read, create makes it an empty target for writing, and makeWritable and
 * makeReadOnly switch it afterwards. The range rules are tried over memory, a whole file and a
 * section of an open file. A call that the state forbids gives kWrongState, and a range that does
 * not fit gives kOutOfBounds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "audiodata_testing.h"
#include "temp_dir.h"

namespace {

using AudioData::AudioDataLocation;
using AudioData::Format;
using AudioData::Sample;
using AudioDataTesting::ComponentRef;
using AudioDataTesting::makeFormat;
using AudioDataTesting::makeSample;

// Added to the length 0x20 in 32 bits this gives 0x10, which a plain check of offset plus length
// against the size would let through.
constexpr unsigned kWrappingOffset = 0xFFFFFFF0u;

// The values rise by one from -300, so that neighbouring samples differ and a read from the wrong
// offset shows up. The count covers all channels together.
std::vector<int16_t> ramp(size_t count) {
  std::vector<int16_t> samples(count);
  std::iota(samples.begin(), samples.end(), int16_t{-300});
  return samples;
}

TEST(Sample, ANewSampleIsReadOnlyAtNoLocation) {
  ComponentRef<Sample> sample = makeSample();
  EXPECT_TRUE(sample->isReadOnly());
  EXPECT_EQ(sample->size(), 0u);
  EXPECT_EQ(sample->dataSize(), 0u);
  ComponentRef<AudioDataLocation> location;
  ASSERT_EQ(sample->readLocation(location.out()), Com::kOk);
  EXPECT_EQ(location->kind(), AudioDataLocation::None);
  EXPECT_EQ(sample->writeLocation(location.out()), AudioData::kWrongState);
  EXPECT_FALSE(location);
  EXPECT_EQ(sample->write(0, "x", 1), AudioData::kWrongState);
  ComponentRef<Format> format;
  ASSERT_EQ(sample->format(format.out()), Com::kOk);
  EXPECT_EQ(format->validFields(), 0u);
}

TEST(Sample, AMemorySampleReadsItsBytesUpToTheLastAndNoFurther) {
  // One hundred 16-bit values make 200 bytes of data, which with the 44-byte header gives a size
  // of 244.
  std::vector<unsigned char> wav = AudioDataTesting::wavBytes(2, 22050, ramp(100));
  ComponentRef<Sample> sample = makeSample();
  ASSERT_EQ(sample->setLocation(AudioDataTesting::memoryLocation(wav.data(), wav.size()).get()), Com::kOk);
  EXPECT_TRUE(sample->isReadOnly());
  EXPECT_EQ(sample->size(), wav.size());
  EXPECT_EQ(sample->dataSize(), 200u);
  ComponentRef<Format> format;
  sample->format(format.out());
  EXPECT_EQ(format->channels(), 2u);
  EXPECT_EQ(format->bitRate(), 22050u * 32);
  EXPECT_EQ(format->dataOffset(), 44u);

  unsigned char bytes[8] = {};
  ASSERT_EQ(sample->read(100, bytes, sizeof bytes), Com::kOk);
  EXPECT_EQ(std::memcmp(bytes, wav.data() + 100, sizeof bytes), 0);
  const unsigned size = sample->size();
  ASSERT_EQ(sample->read(size - 1, bytes, 1), Com::kOk);
  EXPECT_EQ(bytes[0], wav.back());
  EXPECT_EQ(sample->read(size, bytes, 1), AudioData::kOutOfBounds);
  // 240 + 5 is 245, one byte past the size of 244.
  EXPECT_EQ(sample->read(size - 4, bytes, 5), AudioData::kOutOfBounds);
  // A range whose end wraps past 4 GiB to a small number is out of bounds too.
  EXPECT_EQ(sample->read(kWrappingOffset, bytes, 0x20), AudioData::kOutOfBounds);
  EXPECT_EQ(sample->read(1, bytes, 0xFFFFFFFFu), AudioData::kOutOfBounds);
}

TEST(Sample, DataThatNoCodecReadsLeavesTheSampleAsItWas) {
  std::vector<unsigned char> wav = AudioDataTesting::wavBytes(1, 8000, ramp(10));
  ComponentRef<Sample> sample = makeSample();
  ASSERT_EQ(sample->setLocation(AudioDataTesting::memoryLocation(wav.data(), wav.size()).get()), Com::kOk);
  std::vector<unsigned char> noise(64, 0x5A);
  EXPECT_EQ(sample->setLocation(AudioDataTesting::memoryLocation(noise.data(), noise.size()).get()),
            AudioData::kNoCodecReadsFormat);
  EXPECT_EQ(sample->size(), wav.size());
  ComponentRef<AudioDataLocation> location;
  ASSERT_EQ(sample->readLocation(location.out()), Com::kOk);
  void* memory = nullptr;
  unsigned size = 0;
  ASSERT_EQ(location->getMemory(&memory, &size), Com::kOk);
  // The location still points to the caller's own buffer rather than a copy, so the buffer must
  // stay alive while the sample is used.
  EXPECT_EQ(memory, wav.data());
}

TEST(Sample, AFileSampleBecomesWritableAndReadOnlyAgain) {
  TempDir folder;
  const std::string path = folder.file("ramp.wav");
  std::vector<unsigned char> wav = AudioDataTesting::wavBytes(1, 11025, ramp(50));
  AudioDataTesting::writeFile(path, wav);
  ComponentRef<Sample> sample = makeSample();
  // The manager reports a file that no codec could read, whatever each codec found.
  EXPECT_EQ(sample->setLocation(AudioDataTesting::fileLocation(folder.file("missing.wav")).get()),
            AudioData::kNoCodecReadsFormat);
  ASSERT_EQ(sample->setLocation(AudioDataTesting::fileLocation(path).get()), Com::kOk);
  EXPECT_EQ(sample->size(), wav.size());
  EXPECT_EQ(sample->dataSize(), 100u);
  unsigned char bytes[4] = {};
  ASSERT_EQ(sample->read(sample->size() - 4, bytes, 4), Com::kOk);
  EXPECT_EQ(std::memcmp(bytes, wav.data() + wav.size() - 4, 4), 0);
  EXPECT_EQ(sample->read(kWrappingOffset, bytes, 0x20), AudioData::kOutOfBounds);
  EXPECT_EQ(sample->write(44, "\x7f\x7f", 2), AudioData::kWrongState);

  // Read and write locations exclude each other: once writable, the sample gives only a write
  // location, though read itself goes on working.
  ASSERT_EQ(sample->makeWritable(), Com::kOk);
  EXPECT_FALSE(sample->isReadOnly());
  ComponentRef<AudioDataLocation> location;
  EXPECT_EQ(sample->readLocation(location.out()), AudioData::kWrongState);
  ASSERT_EQ(sample->writeLocation(location.out()), Com::kOk);
  Utils::String where;
  ASSERT_EQ(location->getFile(where), Com::kOk);
  EXPECT_EQ(std::string(where), path);
  ASSERT_EQ(sample->write(44, "\x7f\x7f", 2), Com::kOk);
  ASSERT_EQ(sample->read(44, bytes, 2), Com::kOk);
  EXPECT_EQ(bytes[0], 0x7f);

  ASSERT_EQ(sample->makeReadOnly(), Com::kOk);
  EXPECT_TRUE(sample->isReadOnly());
  EXPECT_EQ(sample->write(44, "\x01", 1), AudioData::kWrongState);
  ASSERT_EQ(sample->read(44, bytes, 2), Com::kOk);
  EXPECT_EQ(bytes[1], 0x7f);
  // The file is read here independently of the sample, which is still alive, so the written bytes
  // have reached it without the sample being released.
  EXPECT_EQ(AudioDataTesting::readFile(path)[45], 0x7f);
}

TEST(Sample, WritesIntoASectionOfAFileEndExactlyAtItsEnd) {
  TempDir folder;
  const std::string path = folder.file("section.raw");
  AudioDataTesting::writeFile(path, std::vector<unsigned char>(32, '.'));
  JIF_FileHandle* file = JIF_Open(path.c_str(), 4, 0);
  ASSERT_NE(file, JIF_INVALID_FILE);
  {
    // The inner scope releases the location and the sample before the test closes the handle that
    // they work on.
    ComponentRef<AudioDataLocation> location = AudioDataTesting::make<AudioDataLocation>(AudioData::kLocationClassId);
    // Sample offsets 0 to 15 map to file bytes 8 to 23.
    location->setFileSection(file, 8, 16);
    ComponentRef<Sample> sample = makeSample();
    ASSERT_EQ(sample->create(location.get(), makeFormat().get()), Com::kOk);
    EXPECT_FALSE(sample->isReadOnly());
    EXPECT_EQ(sample->size(), 0u);
    // Offset 12 plus 4 bytes ends at 16, the end of the section, and lands on file bytes 20 to 23.
    // Writes need not come in rising order.
    EXPECT_EQ(sample->write(12, "abcd", 4), Com::kOk);
    EXPECT_EQ(sample->write(0, "ef", 2), Com::kOk);
    EXPECT_EQ(sample->write(13, "wxyz", 4), AudioData::kOutOfBounds);
    EXPECT_EQ(sample->write(kWrappingOffset, "wxyz", 0x20), AudioData::kOutOfBounds);
    // An empty write at the very end is in range, since 16 + 0 does not exceed 16.
    EXPECT_EQ(sample->write(16, "", 0), Com::kOk);
  }
  JIF_Close(file);
  const std::vector<unsigned char> bytes = AudioDataTesting::readFile(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "........ef..........abcd........");
}

TEST(Sample, ASectionSampleReadsAWavFileHeldInsideAnother) {
  TempDir folder;
  const std::string path = folder.file("bank.bin");
  // Filler surrounds the WAV bytes: 10 + 84 + 6 makes 100, so a wrong start or length of the
  // section would bring in foreign bytes.
  std::vector<unsigned char> bank(10, 0xAA);
  const std::vector<unsigned char> wav = AudioDataTesting::wavBytes(1, 8000, ramp(20));
  bank.insert(bank.end(), wav.begin(), wav.end());
  bank.insert(bank.end(), 6, 0xBB);
  AudioDataTesting::writeFile(path, bank);
  JIF_FileHandle* file = JIF_Open(path.c_str(), 1, 0);
  ASSERT_NE(file, JIF_INVALID_FILE);
  {
    ComponentRef<AudioDataLocation> location = AudioDataTesting::make<AudioDataLocation>(AudioData::kLocationClassId);
    location->setFileSection(file, 10, static_cast<unsigned>(wav.size()));
    ComponentRef<Sample> sample = makeSample();
    ASSERT_EQ(sample->setLocation(location.get()), Com::kOk);
    EXPECT_EQ(sample->size(), wav.size());
    EXPECT_EQ(sample->dataSize(), 40u);
    unsigned char bytes[4] = {};
    ASSERT_EQ(sample->read(0, bytes, 4), Com::kOk);
    EXPECT_EQ(std::memcmp(bytes, "RIFF", 4), 0);
    ASSERT_EQ(sample->read(sample->size() - 2, bytes, 2), Com::kOk);
    EXPECT_EQ(std::memcmp(bytes, wav.data() + wav.size() - 2, 2), 0);
    // 83 + 2 is 85, past the 84 bytes of the section, though the file holds filler there that
    // could be read.
    EXPECT_EQ(sample->read(sample->size() - 1, bytes, 2), AudioData::kOutOfBounds);
  }
  JIF_Close(file);
}

TEST(Sample, WritesIntoMemoryNeverPassItsEnd) {
  unsigned char block[16] = {};
  ComponentRef<Sample> sample = makeSample();
  ComponentRef<Format> format = makeFormat();
  format->setChannels(1);
  ASSERT_EQ(sample->create(AudioDataTesting::memoryLocation(block, sizeof block).get(), format.get()), Com::kOk);
  ComponentRef<Format> copy;
  sample->format(copy.out());
  EXPECT_EQ(copy->channels(), 1u);
  EXPECT_EQ(sample->write(14, "ab", 2), Com::kOk);
  EXPECT_EQ(block[15], 'b');
  EXPECT_EQ(sample->write(15, "ab", 2), AudioData::kOutOfBounds);
  // The length is also twice the size of the source block, so the call has to be refused before
  // any byte is copied.
  EXPECT_EQ(sample->write(kWrappingOffset, block, 0x20), AudioData::kOutOfBounds);
  EXPECT_EQ(block[0], 0);
  // A write-only sample was made with size 0: nothing is read back.
  EXPECT_EQ(sample->read(0, block, 1), AudioData::kOutOfBounds);
  ASSERT_EQ(sample->makeReadOnly(), Com::kOk);
  // The range fits, so the refusal comes from the state alone.
  EXPECT_EQ(sample->write(0, "a", 1), AudioData::kWrongState);
}

}  // namespace
