// Streams: a driver buffer of two halves, one refilled from the source while the voice plays the other.
#include <algorithm>
#include <cstring>

#include "driver_log.h"
#include "dx8_device.h"
#include "jaudiodata/manager.h"
#include "jaudiodata/results.h"
#include "sound_errors.h"

namespace Audio {

namespace {

using AudioData::ComponentRef;

constexpr uint32_t kStreamKind = 2;

// The byte that sounds as silence in the format's samples.
uint8_t silenceByte(AudioData::Format& format) { return format.bitsPerSample() == 8 ? 0x80 : 0x00; }

// Converts into `to` until it is full, the converter has no more or a conversion fails.
uint32_t convertInto(AudioData::Converter& converter, uint8_t* to, uint32_t bytes, bool& failed) {
  uint32_t done = 0;
  // A converter may deliver less than asked, so it is called again for the remaining bytes. Bytes
  // produced before a failure still count.
  while (done < bytes && converter.hasMore()) {
    unsigned produced = 0;
    if (Com::failed(converter.convert(to + done, bytes - done, &produced))) {
      failed = true;
      break;
    }
    // Without this a converter that reports more data but produces none would keep the loop
    // running forever.
    if (produced == 0) break;
    done += produced;
  }
  return done;
}

}  // namespace

// PCM samples are read directly, while other formats go through a converter that produces PCM. The
// handle is written only after everything has worked; on failure the stream is deleted and the
// table stays unchanged.
Result DX8Device::createStream(AudioData::Sample* sample, uint32_t bufferBytes, uint32_t* handle) {
  if (!sample || !handle) return kFailure;
  ComponentRef<AudioData::Format> sampleFormat;
  sample->format(sampleFormat.out());
  if (!sampleFormat) return kFailure;
  Stream* stream = new Stream;
  ComponentRef<AudioData::Format> pcm;
  if (sampleFormat->codeType() == AudioData::kPcmCode) {
    stream->sample = ComponentRef<AudioData::Sample>(sample);
    // For a sample, positions are byte offsets within the sample itself, so playing and looping
    // begin at the data offset and not at 0. For a converter, readPosition counts converted bytes.
    stream->startOffset = stream->readPosition = sampleFormat->dataOffset();
    stream->endOffset = sample->size();
    pcm = sampleFormat;
  } else {
    ComponentRef<AudioData::Manager> manager;
    AudioData::createComponent(AudioData::kManagerClassId, AudioData::kLibraryName, manager);
    AudioData::createComponent(AudioData::kFormatClassId, AudioData::kLibraryName, pcm);
    AudioData::createComponent(AudioData::kConverterClassId, AudioData::kLibraryName, stream->converter);
    if (!manager || !pcm || !stream->converter) {
      delete stream;
      return kFailure;
    }
    pcm->setCodeType(AudioData::kPcmCode);
    const Com::Result convertible = manager->canConvert(sampleFormat.get(), pcm.get());
    if (Com::failed(convertible) || Com::failed(stream->converter->openSample(sample, pcm.get()))) {
      delete stream;
      return Com::failed(convertible) ? static_cast<Result>(convertible) : kFailure;
    }
    ComponentRef<AudioData::Format> destination;
    // The converter may settle on a format of its own. The driver buffer must be made for that
    // one, since the converted bytes arrive in it.
    if (!Com::failed(stream->converter->destinationFormat(destination.out())) && destination) pcm = destination;
  }
  const Result made = makeStream(*stream, pcm.get(), bufferBytes, 0);
  if (made != 0) {
    delete stream;
    return made;
  }
  *handle = store(streams_, stream);
  return 0;
}

// The copy starts from the beginning, wherever the source stands. A sample is shared because it is
// read by explicit offset; a converter keeps its own place, so the copy opens a new one on the
// same source.
Result DX8Device::duplicateStream(uint32_t handle, uint32_t* copy) {
  Stream* source = lookUp(streams_, handle);
  if (!source || !copy) return kFailure;
  Stream* stream = new Stream;
  ComponentRef<AudioData::Format> pcm;
  if (source->sample) {
    stream->sample = source->sample;
    stream->sample->format(pcm.out());
    stream->startOffset = stream->readPosition = pcm ? pcm->dataOffset() : 0;
    stream->endOffset = stream->sample->size();
  } else {
    ComponentRef<AudioData::Sample> sample;
    source->converter->source(sample.out());
    source->converter->destinationFormat(pcm.out());
    AudioData::createComponent(AudioData::kConverterClassId, AudioData::kLibraryName, stream->converter);
    if (!sample || !pcm || !stream->converter ||
        Com::failed(stream->converter->openSample(sample.get(), pcm.get()))) {
      delete stream;
      return kFailure;
    }
  }
  const Result made = pcm ? makeStream(*stream, pcm.get(), source->buffer.size, source->buffer.effectType) : kFailure;
  if (made != 0) {
    delete stream;
    return made;
  }
  *copy = store(streams_, stream);
  return 0;
}

// A stream whose driver buffer cannot be made would have nothing to fill or play: it fails instead.
Result DX8Device::makeStream(Stream& stream, AudioData::Format* pcmFormat, uint32_t bytes, uint32_t effectType) {
  stream.buffer.kind = kStreamKind;
  stream.buffer.effectType = effectType;
  stream.buffer.size = bytes;
  stream.buffer.format = ComponentRef<AudioData::Format>(pcmFormat);
  // The buffer must exist before fillHalf locks it. Half 0 is filled at once; when the cursor is
  // found in it, serviceStream fills half 1.
  if (makeDriverBuffer(stream.buffer) != 0) return kFailure;
  fillHalf(stream, 0);
  return 0;
}

void DX8Device::destroyStream(uint32_t handle) {
  Stream* stream = lookUp(streams_, handle);
  if (!stream) return;
  releaseBuffer(stream->buffer);
  delete stream;
  streams_[handle - 1] = nullptr;
}

// Writes one half as data, data followed by silence, or silence alone. With halves of 1000 bytes
// and 300 bytes of data left, it writes 300, sets silenceBytes to 700, and the next call makes the
// other half silent and marks the end.
void DX8Device::fillHalf(Stream& stream, int32_t half) {
  const uint32_t halfBytes = stream.buffer.size / 2;
  void* part = nullptr;
  DWORD bytes = 0;
  // A half does not wrap round the buffer's end, so one locked part is enough and the second is
  // passed as null.
  const HRESULT locked = stream.buffer.buffer->Lock(half * halfBytes, halfBytes, &part, &bytes, nullptr, nullptr, 0);
  if (FAILED(locked)) {
    logError(__LINE__, "Could not lock buffer memory : %s", soundErrorText(locked));
    return;
  }
  uint8_t* to = static_cast<uint8_t*>(part);
  // 8-bit PCM is unsigned with its middle at 0x80; wider samples are signed and rest at zero.
  const uint8_t silence = silenceByte(*stream.buffer.format.get());
  if (stream.silenceBytes > 0) {
    std::memset(to, silence, halfBytes);
    stream.ended = true;
  } else {
    const uint32_t filled = stream.converter ? fillFromConverter(stream, to, halfBytes)
                                             : fillFromSample(stream, to, halfBytes);
    std::memset(to + filled, silence, halfBytes - filled);
    // Data that ended with the last half leaves this one all silence: the stream has ended here, and the
    // silence of the last data half stays what it was.
    if (filled == 0) {
      stream.ended = true;
    } else {
      stream.silenceBytes = halfBytes - filled;
    }
  }
  stream.buffer.buffer->Unlock(part, bytes, nullptr, 0);
  // Not reached when the lock fails, so the next update still sees this half as due and tries
  // again.
  stream.lastFilledHalf = half;
}

// A looping converter starts again as often as the half needs; the position counts from the last start.
uint32_t DX8Device::fillFromConverter(Stream& stream, uint8_t* to, uint32_t bytes) {
  AudioData::Converter& converter = *stream.converter.get();
  bool failed = false;
  uint32_t filled = convertInto(converter, to, bytes, failed);
  // Only a looping converter that ran out without failing before the half was full goes on to
  // rewind.
  if (failed || converter.hasMore() || filled == bytes || !stream.loop) {
    stream.readPosition += filled;
    return filled;
  }
  uint32_t sinceRewind = 0;
  while (filled < bytes && !failed && !Com::failed(converter.rewind())) {
    sinceRewind = convertInto(converter, to + filled, bytes - filled, failed);
    // A source that yields nothing after a rewind would otherwise be rewound without end.
    if (sinceRewind == 0) break;
    filled += sinceRewind;
  }
  // Only the last pass counts. If 400 of 1000 bytes are filled and the source is 250 long, the
  // passes give 250, 250 and 100, and the position becomes 100.
  stream.readPosition = sinceRewind;
  return filled;
}

// A looping sample goes on from its start offset as often as the half needs.
uint32_t DX8Device::fillFromSample(Stream& stream, uint8_t* to, uint32_t bytes) {
  AudioData::Sample& sample = *stream.sample.get();
  const auto readAt = [&](uint32_t offset, uint8_t* into, uint32_t count) {
    if (Com::failed(sample.read(offset, into, count))) std::memset(into, 0, count);
  };
  // The comparison keeps the unsigned subtraction from wrapping when the position is at or past
  // the end.
  const uint32_t available = stream.endOffset > stream.readPosition ? stream.endOffset - stream.readPosition : 0;
  uint32_t filled = std::min(available, bytes);
  readAt(stream.readPosition, to, filled);
  stream.readPosition += filled;
  const uint32_t length = stream.endOffset > stream.startOffset ? stream.endOffset - stream.startOffset : 0;
  // A zero length must stop here, since the loop below could make no progress with it.
  if (filled == bytes || !stream.loop || length == 0) return filled;
  stream.readPosition = stream.startOffset;
  while (filled < bytes) {
    // Needed when the whole sample is shorter than the half. With data from 44 to 1044, a position
    // of 844 and a half of 600, 200 bytes are read first, then 400 from 44, leaving the position
    // at 444.
    if (stream.readPosition == stream.endOffset) stream.readPosition = stream.startOffset;
    const uint32_t count = std::min(stream.endOffset - stream.readPosition, bytes - filled);
    readAt(stream.readPosition, to + filled, count);
    filled += count;
    stream.readPosition += count;
  }
  return filled;
}

// Refills the half the cursor has left; once ended, stops the voice when the cursor has passed the last
// data or reached the silent half.
void DX8Device::serviceStream(Stream& stream) {
  Voice* voice = stream.voice;
  if (!voice || !voice->playing || !stream.buffer.buffer) return;
  DWORD cursor = 0;
  const HRESULT result = stream.buffer.buffer->GetCurrentPosition(&cursor, nullptr);
  if (FAILED(result)) {
    logError(__LINE__, "Could not get current position : %s", soundErrorText(result));
    return;
  }
  const uint32_t halfBytes = stream.buffer.size / 2;
  // With an odd size the last byte lies beyond two halves: size 1001 gives halves of 500, and
  // cursor 1000 would give 2 without the limit.
  const int32_t half = std::min<int32_t>(static_cast<int32_t>(cursor / halfBytes), 1);
  if (!stream.ended) {
    // When the cursor enters the half filled last, the other one has been played and is free. An
    // update must come at least once per half, or old data is heard again.
    if (half == stream.lastFilledHalf) fillHalf(stream, (half + 1) % 2);
    return;
  }
  const bool inSilentHalf = half == stream.lastFilledHalf;
  // With halves of 1000 and silenceBytes 700, the data ends 300 bytes into its half, so a cursor
  // 350 bytes in stops the voice. With silenceBytes 0 the silent half decides.
  const bool pastData = cursor - half * halfBytes >= halfBytes - stream.silenceBytes;
  if (inSilentHalf || pastData) {
    // The stop must come first, because resetStream does nothing while the voice is marked as
    // playing.
    stopPlaying(*voice);
    resetStream(stream);
  }
}

void DX8Device::resetStream(Stream& stream) {
  if (stream.voice && stream.voice->playing) return;
  if (stream.converter) {
    stream.converter->rewind();
    stream.readPosition = 0;
  } else {
    stream.readPosition = stream.startOffset;
  }
  // No half counts as filled from here on, and streamPosition reports 0 until the next fill.
  stream.lastFilledHalf = -1;
  stream.silenceBytes = 0;
  stream.ended = false;
}

// The data taken from the source, less what is filled ahead of the cursor, in seconds.
float DX8Device::streamPosition(const Stream& stream, DWORD cursor) const {
  if (stream.lastFilledHalf < 0) return 0.0f;
  const uint32_t halfBytes = stream.buffer.size / 2;
  const uint32_t filledEnd = (stream.lastFilledHalf + 1) * halfBytes;
  // When the cursor is beyond the filled end, the way there leads round the buffer. With halves of
  // 1000, half 0 filled last and the cursor at 1500, 1500 bytes are ahead; if 5000 were taken,
  // 3500 have played.
  const uint32_t ahead = filledEnd > cursor ? filledEnd - cursor : filledEnd + 2 * halfBytes - cursor;
  const uint32_t notData = stream.silenceBytes + (stream.ended ? halfBytes : 0);
  const uint32_t dataAhead = ahead > notData ? ahead - notData : 0;
  const uint32_t taken = stream.converter ? stream.readPosition : stream.readPosition - stream.startOffset;
  const uint32_t played = taken > dataAhead ? taken - dataAhead : 0;
  AudioData::Format& format = *stream.buffer.format.get();
  const double bitsPerSecond = double(format.channels()) * format.bitsPerSample() * stream.buffer.rate;
  // For 16-bit stereo at 44100 a second is 1411200 bits, so 176400 played bytes give 1.0.
  return bitsPerSecond > 0 ? static_cast<float>(played * 8.0 / bitsPerSecond) : 0.0f;
}

}  // namespace Audio
