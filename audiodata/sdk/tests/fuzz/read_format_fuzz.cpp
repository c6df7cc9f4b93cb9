// Fuzz target of the PCM codec's reading of RIFF/WAVE data: the first byte chooses between the input's bytes
// taken as the whole file, the bytes after it taken as the chunks of a file whose RIFF head is made here, and
// a file made here of a format chunk that the next bytes shape, a chunk to skip and a data chunk whose stated
// size need not be what follows it.
// Whatever the codec reads must describe data that lies inside the input; a sample over it reads its data
// and a converter turns it into 8-bit mono at another rate. A broken promise traps. scripts/fuzz builds it
// with clang, the codec's sources compiled in so that the fuzzer follows their branches; the audio-data
// components come from libjaudiodata, loaded through jcom.
#include <stddef.h>
#include <stdint.h>

#include <cstring>
#include <vector>

#include "jaudiodata/codec.h"
#include "jaudiodata/component_ref.h"
#include "jaudiodata/converter.h"
#include "jaudiodata/results.h"

namespace {

using AudioData::ComponentRef;

constexpr uint32_t kRates[] = {1, 7, 8000, 11025, 22050, 44100, 96000, 0x7FFFFFF};
constexpr size_t kShapeBytes = 9;
constexpr unsigned kMostOutput = 1 << 14;

void put32(std::vector<unsigned char>& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
}

void put16(std::vector<unsigned char>& bytes, uint32_t value) {
  bytes.push_back(static_cast<unsigned char>(value));
  bytes.push_back(static_cast<unsigned char>(value >> 8));
}

// A file of a supported shape chosen by data[1..3], a skipped chunk of data[4] % 16 bytes and a data chunk
// of the stated size data[5..8] holding the rest of the input.
std::vector<unsigned char> shapedWave(const uint8_t* data, size_t size) {
  const uint32_t channels = 1 + data[1] % 2;
  const uint32_t bits = 8 * (1 + data[2] % 2);
  const uint32_t rate = kRates[data[3] % (sizeof kRates / sizeof kRates[0])];
  const uint32_t skipped = data[4] % 16;
  uint32_t stated = 0;
  std::memcpy(&stated, data + 5, 4);
  std::vector<unsigned char> bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  put32(bytes, 16);
  put16(bytes, 1);
  put16(bytes, channels);
  put32(bytes, rate);
  put32(bytes, rate * channels * bits / 8);
  put16(bytes, channels * bits / 8);
  put16(bytes, bits);
  bytes.insert(bytes.end(), {'J', 'U', 'N', 'K'});
  put32(bytes, skipped);
  bytes.insert(bytes.end(), skipped + (skipped & 1), 0);
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  put32(bytes, stated);
  bytes.insert(bytes.end(), data + kShapeBytes, data + size);
  return bytes;
}

// The input as a RIFF/WAVE file.
std::vector<unsigned char> riffBytes(const uint8_t* data, size_t size) {
  if (size == 0 || data[0] % 3 == 0) return std::vector<unsigned char>(data, data + size);
  if (data[0] % 3 == 2 && size >= kShapeBytes) return shapedWave(data, size);
  std::vector<unsigned char> bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const uint32_t riffSize = static_cast<uint32_t>(size + 3);
  std::memcpy(bytes.data() + 4, &riffSize, 4);
  bytes.insert(bytes.end(), data + 1, data + size);
  return bytes;
}

template <class Interface>
ComponentRef<Interface> make(const Com::UUID& classId) {
  ComponentRef<Interface> made;
  AudioData::createComponent(classId, AudioData::kLibraryName, made);
  if (!made) __builtin_trap();
  return made;
}

void convertToMono(AudioData::Sample* sample) {
  ComponentRef<AudioData::Format> wanted = make<AudioData::Format>(AudioData::kFormatClassId);
  wanted->setChannels(1);
  wanted->setBitsPerSample(8);
  wanted->setBitRate(11025 * 8);
  ComponentRef<AudioData::Converter> converter = make<AudioData::Converter>(AudioData::kConverterClassId);
  if (Com::failed(converter->openSample(sample, wanted.get()))) return;
  const unsigned total = converter->outputSize();
  // Slow sources resampled to 11025 Hz give outputs far longer than their inputs: a few are enough.
  if (total > kMostOutput) return;
  unsigned char buffer[512];
  unsigned produced = 0;
  while (converter->hasMore()) {
    if (Com::failed(converter->convert(buffer, sizeof buffer, &produced))) __builtin_trap();
  }
  if (converter->position() != total) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::vector<unsigned char> bytes = riffBytes(data, size);
  ComponentRef<AudioData::AudioDataLocation> location =
      make<AudioData::AudioDataLocation>(AudioData::kLocationClassId);
  location->setMemory(bytes.data(), static_cast<unsigned>(bytes.size()));
  ComponentRef<AudioData::Codec> codec;
  AudioData::createComponent(AudioData::kBuiltInCodecClassId, nullptr, codec);
  if (!codec) __builtin_trap();
  ComponentRef<AudioData::Format> format = make<AudioData::Format>(AudioData::kFormatClassId);
  unsigned dataSize = 0;
  if (Com::failed(codec->readFormat(location.get(), format.get(), &dataSize))) return 0;
  if (format->validFields() != AudioData::kAllFormatFields ||
      uint64_t{format->dataOffset()} + dataSize > bytes.size()) {
    __builtin_trap();
  }
  ComponentRef<AudioData::Sample> sample = make<AudioData::Sample>(AudioData::kSampleClassId);
  if (Com::failed(sample->setLocation(location.get()))) __builtin_trap();
  std::vector<unsigned char> samples(sample->dataSize());
  if (Com::failed(sample->read(format->dataOffset(), samples.data(), sample->dataSize()))) __builtin_trap();
  convertToMono(sample.get());
  return 0;
}
