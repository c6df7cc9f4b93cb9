/*
 * Reports the length and format of a sample's audio. A Sample keeps only the name of its clip, so
 * each question finds the clip again by that name, copies its bytes into memory and has the audio
 * data codecs read the header. Nothing is cached: asking for duration and rate reads the clip
 * twice. A failure on the way yields zeros, not an error.
 */
#include "jserver/sample.h"

#include <vector>

#include "jaudiodata/component_ref.h"
#include "jaudiodata/format.h"
#include "jaudiodata/results.h"
#include "jserver/clip.h"

namespace J {

namespace {

// What a sample's audio data holds; all 0 when it cannot be read.
struct AudioShape {
  float duration = 0.0f;
  unsigned int rate = 0;
  unsigned int depth = 0;
  unsigned int voices = 0;
};

std::vector<unsigned char> bytesOf(const Clip& clip) {
  // A failed read gives an empty vector, which the caller takes as unreadable; a short read is cut
  // to the bytes that arrived.
  std::vector<unsigned char> bytes(clip.size());
  unsigned int done = 0;
  if (bytes.empty() || clip.read(0, bytes.data(), static_cast<unsigned int>(bytes.size()), done) != 0) return {};
  bytes.resize(done);
  return bytes;
}

// The format of the audio data, read by the codecs from a copy of the clip's bytes in memory.
AudioShape shapeOf(const Sample& sample) {
  AudioShape shape;
  if (!sample.valid()) return shape;
  // Declared ahead of location and format, so the buffer is destroyed after the components that
  // read from it.
  std::vector<unsigned char> bytes = bytesOf(Clip::find(sample.clipName(), "audio"));
  if (bytes.empty()) return shape;
  AudioData::ComponentRef<AudioData::AudioDataLocation> location;
  AudioData::ComponentRef<AudioData::Format> format;
  AudioData::createComponent(AudioData::kLocationClassId, AudioData::kLibraryName, location);
  AudioData::createComponent(AudioData::kFormatClassId, AudioData::kLibraryName, format);
  if (!location || !format) return shape;
  location->setMemory(bytes.data(), static_cast<unsigned>(bytes.size()));
  unsigned dataSize = 0;
  if (Com::failed(format->readFrom(location.get(), &dataSize))) return shape;
  const unsigned needed = AudioData::kBitRateField | AudioData::kBitsPerSampleField | AudioData::kChannelsField;
  // The shape is filled only after the last check, so a caller sees all of its fields set or all
  // 0.
  if ((format->validFields() & needed) != needed) return shape;
  const unsigned bitRate = format->bitRate();
  const unsigned frameBits = format->bitsPerSample() * format->channels();
  if (bitRate == 0 || frameBits == 0) return shape;
  // For 176400 bytes at 1411200 bits a second, 16 bits and 2 channels: 176400 * 8 / 1411200 = 1
  // second, and 1411200 / 32 = 44100 frames a second.
  shape.duration = static_cast<float>(double(dataSize) * 8.0 / double(bitRate));
  shape.rate = bitRate / frameBits;
  shape.depth = format->bitsPerSample();
  shape.voices = format->channels();
  return shape;
}

}  // namespace

Sample::Sample(const Clip& clip) : clipName_(clip.valid() ? clip.name() : Text()) {}

float Sample::duration() const { return shapeOf(*this).duration; }

unsigned int Sample::rate() const { return shapeOf(*this).rate; }

unsigned int Sample::depth() const { return shapeOf(*this).depth; }

unsigned int Sample::voiceCount() const { return shapeOf(*this).voices; }

}  // namespace J
