// Fuzz target of the PCM codec's reading of RIFF/WAVE data: the first byte chooses between the input's bytes
// taken as the whole file and the bytes after it taken as the chunks of a file whose RIFF head is made here.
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

// The input as a RIFF/WAVE file.
std::vector<unsigned char> riffBytes(const uint8_t* data, size_t size) {
  if (size == 0 || data[0] % 2 == 0) return std::vector<unsigned char>(data, data + size);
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
