/*
 * Formats become shapes here, and shapes become formats again. A format's valid-field mask decides
 * which of its values count. sourceShape() insists on a complete description, while
 * destinationShape() starts from that result, overrides it with the fields the destination holds,
 * and then checks the remaining fields against the finished shape. describe() writes an accepted
 * shape back.
 */
#include "pcm_shape.h"

namespace Acm {

namespace {

// Must equal kWavHeaderBytes in wave_file.h, the length of the header that is really written.
constexpr uint32_t kWavHeaderSize = 44;

bool has(AudioData::Format* format, unsigned field) { return (format->validFields() & field) != 0; }

// The sample rate that a bit rate gives for the channels and bits; 0 when it does not divide evenly.
uint32_t sampleRateOf(uint32_t bitRate, uint32_t channels, uint32_t bitsPerSample) {
  const uint32_t bitsPerFrame = channels * bitsPerSample;
  // 1411200 bits a second in 2 channels of 16 bits is 1411200 / 32 = 44100 frames; 1411201 gives
  // 0, which supported() refuses.
  if (bitsPerFrame == 0 || bitRate % bitsPerFrame != 0) return 0;
  return bitRate / bitsPerFrame;
}

}  // namespace

uint32_t PcmShape::dataOffset() const { return wavFile ? kWavHeaderSize : 0; }

bool PcmShape::supported() const {
  // The last test makes the 32-bit product in bitRate() exact.
  return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && sampleRate != 0 &&
         uint64_t{sampleRate} * channels * bitsPerSample <= 0xFFFFFFFFu;
}

bool sourceShape(AudioData::Format* source, PcmShape& shape) {
  using namespace AudioData;
  const unsigned needed = kCodeTypeField | kBitRateField | kBitsPerSampleField | kChannelsField;
  if ((source->validFields() & needed) != needed || source->codeType() != kPcmCode) return false;
  shape.channels = source->channels();
  shape.bitsPerSample = source->bitsPerSample();
  shape.sampleRate = sampleRateOf(source->bitRate(), shape.channels, shape.bitsPerSample);
  shape.wavFile = has(source, kFileTypeField) && source->fileType() == kWavFile;
  // A source without a file type counts as bare data; one with a type other than WAV is refused.
  return shape.supported() && (!has(source, kFileTypeField) || shape.wavFile);
}

bool destinationShape(AudioData::Format* source, AudioData::Format* destination, PcmShape& shape) {
  using namespace AudioData;
  PcmShape from;
  if (!sourceShape(source, from)) return false;
  if (has(destination, kCodeTypeField) && destination->codeType() != kPcmCode) return false;
  if (has(destination, kFileTypeField) && destination->fileType() != kWavFile) return false;
  shape.wavFile = has(destination, kFileTypeField) || from.wavFile;
  shape.channels = has(destination, kChannelsField) ? destination->channels() : from.channels;
  shape.bitsPerSample = has(destination, kBitsPerSampleField) ? destination->bitsPerSample() : from.bitsPerSample;
  // The rate depends on the channels and bits settled above, so it comes after them. With a 16-bit
  // stereo source and only a bit rate of 705600 in the destination, the result is 705600 / 32 =
  // 22050.
  shape.sampleRate = has(destination, kBitRateField)
                         ? sampleRateOf(destination->bitRate(), shape.channels, shape.bitsPerSample)
                         : from.sampleRate;
  if (!shape.supported()) return false;
  if (has(destination, kBlockAlignField) && destination->blockAlign() != shape.blockAlign()) return false;
  return !has(destination, kDataOffsetField) || destination->dataOffset() == shape.dataOffset();
}

void describe(const PcmShape& shape, AudioData::Format* format) {
  if (shape.wavFile) format->setFileType(AudioData::kWavFile);
  format->setCodeType(AudioData::kPcmCode);
  format->setBitRate(shape.bitRate());
  format->setBitsPerSample(shape.bitsPerSample);
  format->setBlockAlign(shape.blockAlign());
  format->setChannels(shape.channels);
  format->setDataOffset(shape.dataOffset());
}

}  // namespace Acm
