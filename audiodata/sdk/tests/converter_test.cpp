/*
 * Runs the converter against samples in memory and in files, and checks the bytes, positions,
 * formats and result codes it gives. Sources are WAV images built in memory, which reach the
 * converter through a sample. Conversions open either into a second sample, where convert also
 * stores its output, or into a wanted format alone, where the caller takes the bytes from the
 * buffer. Expected values are worked out by hand or, for the file case, decoded by libsndfile, so
 * the converter is not checked against itself.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>

#include "audiodata_testing.h"
#include "temp_dir.h"

namespace {

using AudioData::AudioDataLocation;
using AudioData::Converter;
using AudioData::Format;
using AudioData::Sample;
using AudioDataTesting::ComponentRef;
using AudioDataTesting::makeFormat;
using AudioDataTesting::makeSample;

ComponentRef<Converter> makeConverter() {
  return AudioDataTesting::make<Converter>(AudioData::kConverterClassId);
}

// A sample read from WAV bytes in memory, which must outlive it.
ComponentRef<Sample> wavSample(std::vector<unsigned char>& wav) {
  ComponentRef<Sample> sample = makeSample();
  // The temporary location may go at the end of the line because the sample keeps a copy, but that
  // copy still points into `wav`.
  EXPECT_EQ(sample->setLocation(AudioDataTesting::memoryLocation(wav.data(), wav.size()).get()), Com::kOk);
  return sample;
}

// The format of PCM with the given shape, without a file type.
ComponentRef<Format> pcm(unsigned channels, unsigned bits, unsigned rate) {
  ComponentRef<Format> format = makeFormat();
  format->setCodeType(AudioData::kPcmCode);
  format->setChannels(channels);
  format->setBitsPerSample(bits);
  // The bit rate counts bits per second over all channels, and the sample rate is carried in it:
  // 8000 Hz mono at 16 bits is 128000. The block align is left unset.
  format->setBitRate(rate * channels * bits);
  return format;
}

TEST(Converter, AConverterNeverOpenedHasNothingToGive) {
  ComponentRef<Converter> converter = makeConverter();
  EXPECT_EQ(converter->position(), 0u);
  EXPECT_FALSE(converter->hasMore());
  EXPECT_EQ(converter->outputSize(), 0u);
  EXPECT_EQ(converter->headerSize(), 0u);
  // A marker value: convert on an unopened converter reports kOk yet leaves `produced` alone, so a
  // caller cannot rely on it being set to 0.
  unsigned produced = 77;
  char buffer[16];
  EXPECT_EQ(converter->convert(buffer, sizeof buffer, &produced), Com::kOk);
  EXPECT_EQ(produced, 77u);
  EXPECT_EQ(converter->rewind(), AudioData::kConverterNotOpen);
  EXPECT_EQ(converter->finish(buffer, sizeof buffer), AudioData::kConverterNotOpen);
  // A real codec, so that the refusal below can only come from the converter not being open.
  ComponentRef<AudioData::Codec> codec;
  ASSERT_EQ(AudioData::createComponent(AudioData::kBuiltInCodecClassId, AudioData::kBuiltInCodecLibrary, codec),
            Com::kOk);
  EXPECT_EQ(converter->setCodec(codec.get()), AudioData::kConverterNotOpen);
  ComponentRef<Sample> sample;
  EXPECT_EQ(converter->source(sample.out()), AudioData::kFailure);
  EXPECT_EQ(converter->destination(sample.out()), AudioData::kFailure);
  EXPECT_FALSE(sample);
  ComponentRef<Format> format;
  EXPECT_EQ(converter->destinationFormat(format.out()), AudioData::kFailure);
  EXPECT_FALSE(format);
}

// 16-bit stereo at 44.1 kHz: a left and a right tone of different pitch and loudness.
std::vector<int16_t> stereoTones(int frames) {
  std::vector<int16_t> samples;
  for (int frame = 0; frame < frames; ++frame) {
    // Both amplitudes stay inside the 16-bit range, and the tones differ so that swapped or
    // dropped channels would show in the mix.
    samples.push_back(static_cast<int16_t>(std::lround(30000 * std::sin(frame * 0.031))));
    samples.push_back(static_cast<int16_t>(std::lround(-12000 * std::sin(frame * 0.17 + 1))));
  }
  return samples;
}

TEST(Converter, AWavFileBecomesHalfRateEightBitMonoBehindTheHeaderOfTheLastConvert) {
  TempDir folder;
  const std::string sourcePath = folder.file("stereo.wav");
  const std::string outputPath = folder.file("mono.wav");
  // An odd count, so that halving the rate leaves a remainder: 1001 frames become 500.
  const int frames = 1001;
  const std::vector<int16_t> tones = stereoTones(frames);
  AudioDataTesting::writeFile(sourcePath, AudioDataTesting::wavBytes(2, 44100, tones));

  ComponentRef<Sample> source = makeSample();
  ASSERT_EQ(source->setLocation(AudioDataTesting::fileLocation(sourcePath).get()), Com::kOk);
  ComponentRef<Format> wanted = makeFormat();
  // Code type, block align and data offset are left out on purpose; opening the converter has to
  // supply them.
  wanted->setFileType(AudioData::kWavFile);
  wanted->setChannels(1);
  wanted->setBitsPerSample(8);
  // For one channel of 8 bits this bit rate means 22050 Hz, half the rate of the source.
  wanted->setBitRate(22050 * 8);
  ComponentRef<Sample> destination = makeSample();
  ASSERT_EQ(destination->create(AudioDataTesting::fileLocation(outputPath).get(), wanted.get()), Com::kOk);
  ComponentRef<Converter> converter = makeConverter();
  ASSERT_EQ(converter->openSamples(source.get(), destination.get()), Com::kOk);
  EXPECT_EQ(converter->headerSize(), 44u);
  const unsigned outputFrames = frames / 2;
  EXPECT_EQ(converter->outputSize(), outputFrames);
  // Opening has merged the completed format into the destination sample. One channel of 8 bits
  // gives a block align of 1, and the samples begin behind the 44-byte header.
  ComponentRef<Format> merged;
  destination->format(merged.out());
  EXPECT_EQ(merged->validFields(), AudioData::kAllFormatFields);
  EXPECT_EQ(merged->blockAlign(), 1u);
  EXPECT_EQ(merged->dataOffset(), 44u);

  unsigned char chunk[128];
  unsigned produced = 0;
  // The output goes both into `chunk` and into the destination's file, which the next checks
  // compare.
  ASSERT_EQ(converter->convert(chunk, sizeof chunk, &produced), Com::kOk);
  EXPECT_EQ(produced, sizeof chunk);
  // The file is read while the conversion is still under way. It has its 44 + 128 bytes, but the
  // place of the header holds zeros so far.
  std::vector<unsigned char> partial = AudioDataTesting::readFile(outputPath);
  ASSERT_EQ(partial.size(), 44u + sizeof chunk);
  EXPECT_EQ(partial[0], 0) << "the header block waits for the last convert";
  EXPECT_EQ(std::memcmp(partial.data() + 44, chunk, sizeof chunk), 0);
  while (converter->hasMore()) ASSERT_EQ(converter->convert(nullptr, 100, &produced), Com::kOk);
  // After the first 128 bytes, 372 are left, which the loop takes in steps of 100, 100, 100 and
  // 72. It passes no buffer, so the output goes to the file alone.
  EXPECT_EQ(converter->position(), outputFrames);
  // The sample closes its file when its last reference goes, so both objects are released before
  // another library opens the path.
  destination.reset();
  converter.reset();

  SF_INFO info{};
  SNDFILE* file = sf_open(outputPath.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.samplerate, 22050);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
  ASSERT_EQ(info.frames, static_cast<sf_count_t>(outputFrames));
  std::vector<short> decoded(outputFrames);
  ASSERT_EQ(sf_read_short(file, decoded.data(), outputFrames), static_cast<sf_count_t>(outputFrames));
  sf_close(file);
  for (unsigned frame = 0; frame < outputFrames; ++frame) {
    // At half rate, output frame n comes from source frame 2n, whose two channels are at 4n and 4n
    // + 1: frame 3 mixes samples 12 and 13. libsndfile scales 8-bit data up to 16 bits, so
    // dividing by 256 makes the tolerance one 8-bit step.
    const double mixed = (tones[4 * frame] + tones[4 * frame + 1]) / 2.0;
    EXPECT_NEAR(decoded[frame] / 256.0, mixed / 256.0, 1.0) << frame;
  }
}

TEST(Converter, ShapesConvertSampleBySampleWithLinearInterpolation) {
  struct Case {
    const char* name;
    unsigned channels, bits, rate;
    std::vector<unsigned char> data;
    unsigned toChannels, toBits, toRate;
    std::vector<unsigned char> expected;
  };
  // Eight-bit samples are unsigned with 128 as silence, so 0, 128 and 255 become 0x8000, 0 and
  // 0x7F00. Mixing 0x10 and 0x30 gives 0x20, and two samples of 0x7FFF must average without
  // overflowing 16 bits. At two thirds of the rate each output steps 1.5 inputs: position 1.5 lies
  // between 40 and 70 and gives 55, position 4.5 gives 145.
  const Case cases[] = {
      {"double rate", 1, 16, 8000, {0, 0, 0xE8, 3, 0xD0, 7, 0x30, 0xF8}, 1, 16, 16000,
       // 0, 1000, 2000, -2000 become 0, 500, 1000, 1500, 2000, 0, -2000, -2000.
       {0, 0, 0xF4, 1, 0xE8, 3, 0xDC, 5, 0xD0, 7, 0, 0, 0x30, 0xF8, 0x30, 0xF8}},
      {"eight-bit mono to sixteen-bit stereo", 1, 8, 11025, {0, 128, 255}, 2, 16, 11025,
       {0, 0x80, 0, 0x80, 0, 0, 0, 0, 0, 0x7F, 0, 0x7F}},
      {"stereo to mono", 2, 16, 8000, {0x10, 0, 0x30, 0, 0xFF, 0x7F, 0xFF, 0x7F}, 1, 16, 8000,
       {0x20, 0, 0xFF, 0x7F}},
      {"two thirds the rate", 1, 8, 12000, {10, 40, 70, 100, 130, 160}, 1, 8, 8000, {10, 55, 100, 145}},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    std::vector<unsigned char> raw(entry.data);
    std::vector<unsigned char> wav = AudioDataTesting::wavBytes(1, 8000, {});
    // Rewrite the format chunk for the case's shape and append the data.
    AudioDataTesting::put16(wav, 0);
    wav.resize(44);
    const unsigned blockAlign = entry.channels * entry.bits / 8;
    // The 16 bytes of the format chunk's body, which starts at byte 20. Two bytes are enough for
    // the rates used here, all below 65536, and the byte rate stays 0.
    const unsigned char fmt[] = {1, 0, static_cast<unsigned char>(entry.channels), 0,
                                 static_cast<unsigned char>(entry.rate), static_cast<unsigned char>(entry.rate >> 8), 0, 0,
                                 0, 0, 0, 0, static_cast<unsigned char>(blockAlign), 0,
                                 static_cast<unsigned char>(entry.bits), 0};
    std::memcpy(wav.data() + 20, fmt, sizeof fmt);
    // Byte 40 is the low byte of the data size, enough for cases shorter than 256 bytes.
    wav[40] = static_cast<unsigned char>(raw.size());
    wav.insert(wav.end(), raw.begin(), raw.end());
    ComponentRef<Sample> source = wavSample(wav);
    ComponentRef<Format> wanted = pcm(entry.toChannels, entry.toBits, entry.toRate);
    ComponentRef<Converter> converter = makeConverter();
    ASSERT_EQ(converter->openSample(source.get(), wanted.get()), Com::kOk);
    EXPECT_EQ(converter->headerSize(), 44u) << "the source's file type fills the wanted format's";
    ASSERT_EQ(converter->outputSize(), entry.expected.size());
    // Eight bytes more than needed, so `produced` has to stop at the end of the data and not at
    // the end of the buffer.
    std::vector<unsigned char> output(entry.expected.size() + 8, 0xEE);
    unsigned produced = 0;
    ASSERT_EQ(converter->convert(output.data(), static_cast<unsigned>(output.size()), &produced), Com::kOk);
    ASSERT_EQ(produced, entry.expected.size());
    output.resize(produced);
    EXPECT_EQ(output, entry.expected);
    EXPECT_FALSE(converter->hasMore());
  }
}

TEST(Converter, TheWantedFormatGainsWhatTheCodecChoseAndTheStreamRestarts) {
  // 64 stereo frames mixed to mono at 16 bits make 128 bytes of output, the figure the later
  // checks rest on.
  std::vector<unsigned char> wav = AudioDataTesting::wavBytes(2, 44100, stereoTones(64));
  ComponentRef<Sample> source = wavSample(wav);
  ComponentRef<Format> wanted = makeFormat();
  wanted->setChannels(1);
  ComponentRef<Converter> converter = makeConverter();
  ASSERT_EQ(converter->openSample(source.get(), wanted.get()), Com::kOk);
  // The converter fills in the caller's own object. Apart from the channel count, the file type,
  // sample size and rate follow the source.
  EXPECT_EQ(wanted->validFields(), AudioData::kAllFormatFields);
  EXPECT_EQ(wanted->fileType(), AudioData::kWavFile);
  EXPECT_EQ(wanted->bitsPerSample(), 16u);
  EXPECT_EQ(wanted->bitRate(), 44100u * 16);
  EXPECT_EQ(wanted->blockAlign(), 2u);
  ComponentRef<Format> destinationFormat;
  ASSERT_EQ(converter->destinationFormat(destinationFormat.out()), Com::kOk);
  // The same object comes back, not a copy, and so does the source sample below.
  EXPECT_EQ(destinationFormat.get(), wanted.get());
  ComponentRef<Sample> held;
  ASSERT_EQ(converter->source(held.out()), Com::kOk);
  EXPECT_EQ(held.get(), source.get());
  // This conversion was opened with a format, so there is no destination sample to return.
  EXPECT_EQ(converter->destination(held.out()), AudioData::kFailure);

  // Both buffers start as zeros, and the 28 bytes past the first 100 stay so, which lets the whole
  // vectors be compared after the rewind.
  std::vector<unsigned char> first(128), again(128);
  unsigned produced = 0;
  // An output frame is 2 bytes, so 101 bytes have room for 50 frames and the odd byte goes unused.
  ASSERT_EQ(converter->convert(first.data(), 101, &produced), Com::kOk);
  EXPECT_EQ(produced, 100u) << "whole frames only";
  EXPECT_EQ(converter->position(), 100u);
  ASSERT_EQ(converter->rewind(), Com::kOk);
  EXPECT_EQ(converter->position(), 0u);
  ASSERT_EQ(converter->convert(again.data(), 100, &produced), Com::kOk);
  EXPECT_EQ(first, again);

  ComponentRef<AudioData::Codec> codec;
  ASSERT_EQ(AudioData::createComponent(AudioData::kBuiltInCodecClassId, AudioData::kBuiltInCodecLibrary, codec),
            Com::kOk);
  // Setting a codec on an open conversion starts the stream again, even with a codec of the same
  // class.
  ASSERT_EQ(converter->setCodec(codec.get()), Com::kOk);
  EXPECT_EQ(converter->position(), 0u);
  EXPECT_TRUE(converter->hasMore());

  unsigned char header[44];
  // One byte short of the header is refused, and the call with the full 44 bytes then still works.
  EXPECT_EQ(converter->finish(header, 43), AudioData::kInvalidArgument);
  ASSERT_EQ(converter->finish(header, sizeof header), Com::kOk);
  EXPECT_EQ(std::memcmp(header, "RIFF", 4), 0);
  // The low byte of the data size gives the full 128 bytes of output, although nothing has been
  // converted since the codec was set.
  EXPECT_EQ(header[40], 128);

  ComponentRef<Format> adpcm = makeFormat();
  // The id of the second built-in code type, a conversion that no registered codec takes on.
  adpcm->setCodeType(2);
  EXPECT_EQ(converter->openSample(source.get(), adpcm.get()), AudioData::kNoCodecConverts);
  // After a failed open, the wanted format has gained no fields beyond the one set here.
  EXPECT_EQ(adpcm->validFields(), AudioData::kCodeTypeField);
  EXPECT_EQ(converter->position(), 0u) << "a failed open leaves the open conversion";
  EXPECT_EQ(converter->outputSize(), 128u);
}

TEST(Converter, AFailedWriteIntoTheDestinationIsTheConvertsResult) {
  TempDir folder;
  const std::string path = folder.file("locked.raw");
  AudioDataTesting::writeFile(path, std::vector<unsigned char>(4096, 0));
  // Mode 1 opens for reading, so the handle is valid but writes through it fail.
  JIF_FileHandle* readOnly = JIF_Open(path.c_str(), 1, 0);
  ASSERT_NE(readOnly, JIF_INVALID_FILE);
  // Room for the 44-byte header and 16 bytes more: the first block of 40 would end at byte 84, so
  // it is already out of bounds.
  unsigned char small[60] = {};
  std::vector<unsigned char> wav = AudioDataTesting::wavBytes(1, 8000, std::vector<int16_t>(100, 7));

  struct Case {
    const char* name;
    ComponentRef<AudioDataLocation> location;
    bool makeReadOnly;
    Com::Result expected;
  };
  ComponentRef<AudioDataLocation> section = AudioDataTesting::make<AudioDataLocation>(AudioData::kLocationClassId);
  // The section is large enough for all the output, so the failure has to come from the write and
  // not from the bounds check.
  section->setFileSection(readOnly, 0, 4096);
  const Case cases[] = {
      {"a file handle opened for reading", section, false, AudioData::kFileWriteError},
      {"memory too small", AudioDataTesting::memoryLocation(small, sizeof small), false, AudioData::kOutOfBounds},
      {"a read-only destination", AudioDataTesting::memoryLocation(small, sizeof small), true,
       AudioData::kWrongState},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    ComponentRef<Sample> source = wavSample(wav);
    ComponentRef<Sample> destination = makeSample();
    ComponentRef<Format> format = makeFormat();
    format->setFileType(AudioData::kWavFile);
    ASSERT_EQ(destination->create(entry.location.get(), format.get()), Com::kOk);
    if (entry.makeReadOnly) {
      // create leaves the sample writable, so it is switched afterwards. For memory this changes
      // just the flag that write checks first.
      ASSERT_EQ(destination->makeReadOnly(), Com::kOk);
    }
    ComponentRef<Converter> converter = makeConverter();
    ASSERT_EQ(converter->openSamples(source.get(), destination.get()), Com::kOk);
    unsigned char buffer[40];
    unsigned produced = 0;
    Com::Result last = Com::kOk;
    // 100 samples of 2 bytes fill five blocks of 40. The limit on the rounds ends the loop even if
    // hasMore were to stay true.
    for (int round = 0; round < 5 && converter->hasMore(); ++round) {
      last = converter->convert(buffer, sizeof buffer, &produced);
      // The block is still produced in full for the caller's buffer; only storing it in the
      // destination fails.
      EXPECT_EQ(produced, sizeof buffer);
    }
    EXPECT_EQ(last, entry.expected);
    EXPECT_FALSE(converter->hasMore());
    EXPECT_EQ(converter->position(), 200u) << "the position advances past what could not be written";
  }
  // Samples do not close the handle of a section, so the test that opened it closes it here.
  JIF_Close(readOnly);
}

}  // namespace
