// Sound buffers: their driver buffers, copies, conversion and loading from audio-data samples.
#include <algorithm>
#include <cstring>
#include <new>

#include "driver_log.h"
#include "dx8_device.h"
#include "jaudiodata/converter.h"
#include "jaudiodata/manager.h"
#include "jaudiodata/results.h"
#include "jsys/coop.h"
#include "sound_errors.h"

namespace Audio {

namespace {

using AudioData::ComponentRef;

constexpr uint32_t k3DKind = 1;
constexpr uint32_t kMono3DKind = 2;
// Converted data reaches the driver buffer in pieces this large, with the other tasks let run after each.
constexpr uint32_t kCopyPiece = 32768;

ComponentRef<AudioData::Format> formatOf(AudioData::Sample* sample) {
  ComponentRef<AudioData::Format> format;
  sample->format(format.out());
  return format;
}

bool isPcm(AudioData::Format* format) { return format->codeType() == AudioData::kPcmCode; }

ComponentRef<AudioData::Format> pcmFormat() {
  ComponentRef<AudioData::Format> format;
  AudioData::createComponent(AudioData::kFormatClassId, AudioData::kLibraryName, format);
  if (format) format->setCodeType(AudioData::kPcmCode);
  return format;
}

// Locks the whole of a driver buffer.
HRESULT lockWhole(IDirectSoundBuffer8* buffer, void*& data, DWORD& bytes) {
  // The entire-buffer flag makes the byte count of 0 irrelevant. A lock of the whole buffer from
  // offset 0 cannot wrap, so no second region is asked for.
  return buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
}

}  // namespace

// Makes only the record, with no driver buffer: the size and format are unknown until loadBuffer
// or copyInto supplies them. Until then duplicateBuffer and copyBuffer refuse it as a source.
Result DX8Device::createBuffer(uint32_t kind, uint32_t* handle) {
  SoundBuffer* buffer = new SoundBuffer;
  buffer->kind = kind;
  *handle = store(buffers_, buffer);
  return 0;
}

void DX8Device::releaseBuffer(SoundBuffer& buffer) {
  if (buffer.buffer) buffer.buffer->Release();
  buffer.buffer = nullptr;
}

// Voices still on the buffer stop and let go of it first, so that none plays freed memory.
void DX8Device::stopVoicesOf(const SoundBuffer* buffer) {
  for (uint32_t index = 0; index < voices_.count(); ++index) {
    Voice* voice = voices_[index];
    if (!voice || voice->buffer != buffer) continue;
    stopPlaying(*voice);
    voice->buffer = nullptr;
  }
}

// Order matters: the voices let go before the driver buffer is released and the record deleted.
// The slot is set to null rather than removed, so other handles keep their meaning; handle 3 stays
// at index 2.
void DX8Device::destroyBuffer(uint32_t handle) {
  SoundBuffer* buffer = lookUp(buffers_, handle);
  if (!buffer) return;
  stopVoicesOf(buffer);
  releaseBuffer(*buffer);
  delete buffer;
  buffers_[handle - 1] = nullptr;
}

// The record's format and size must be set before the call, since createDriverBuffer reads both.
// The old driver buffer goes first, so after a failure the record has none.
Result DX8Device::makeDriverBuffer(SoundBuffer& buffer) {
  releaseBuffer(buffer);
  IDirectSoundBuffer8* made = nullptr;
  if (createDriverBuffer(buffer, made) != 0) return kFailure;
  buffer.buffer = made;
  counters_[kDriverBufferBytes] += static_cast<int32_t>(buffer.size);
  return 0;
}

Result DX8Device::createDriverBuffer(SoundBuffer& buffer, IDirectSoundBuffer8*& made) {
  const uint32_t channels = buffer.format->channels();
  const uint32_t bits = buffer.format->bitsPerSample();
  if (channels == 0 || bits == 0) {
    logError(__LINE__, "Could not create DirectSoundBuffer : unsupported format");
    return kFailure;
  }
  // The sample rate is worked back from the bit rate: 1411200 bits a second over 2 channels of 16
  // bits gives 1411200 / 32 = 44100. The average bytes a second below are 1411200 / 8 = 176400.
  buffer.rate = buffer.format->bitRate() / (channels * bits);
  WAVEFORMATEX format{WAVE_FORMAT_PCM,
                      static_cast<WORD>(channels),
                      buffer.rate,
                      buffer.format->bitRate() / 8,
                      static_cast<WORD>(buffer.format->blockAlign()),
                      static_cast<WORD>(bits),
                      0};
  // A buffer for the pitch effect asks for frequency control in place of effects control, never
  // both. The retry below skips it because it has no effects flag to drop.
  const bool pitchControl = buffer.effectType == kPitchEffect;
  DWORD flags = DSBCAPS_LOCDEFER | DSBCAPS_CTRLVOLUME | (pitchControl ? DSBCAPS_CTRLFREQUENCY : DSBCAPS_CTRLFX);
  // DirectSound does not allow 3-D control and pan control on one buffer, so exactly one is asked
  // for. Stereo data of kind 2 therefore gets pan control.
  const bool positional = buffer.kind == k3DKind || (buffer.kind == kMono3DKind && channels == 1);
  flags |= positional ? DSBCAPS_CTRL3D : DSBCAPS_CTRLPAN;
  DSBUFFERDESC description{sizeof(DSBUFFERDESC), flags, buffer.size, 0, &format, DS3DALG_DEFAULT};
  IDirectSoundBuffer* created = nullptr;
  HRESULT result = sound_->CreateSoundBuffer(&description, &created, nullptr);
  // A buffer with effects control can be refused, for instance when it is too short, so a second
  // try without that flag may still give one that plays plainly.
  if (FAILED(result) && !pitchControl) {
    description.dwFlags &= ~DSBCAPS_CTRLFX;
    result = sound_->CreateSoundBuffer(&description, &created, nullptr);
  }
  if (FAILED(result)) {
    logError(__LINE__, "Could not create DirectSoundBuffer : %s", soundErrorText(result));
    return kFailure;
  }
  // The query adds a reference of its own, so the first interface is released whether or not it
  // worked; on success the new interface alone holds the buffer.
  result = created->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&made));
  created->Release();
  if (FAILED(result)) {
    logError(__LINE__, "Could not create DirectSoundBuffer : %s", soundErrorText(result));
    return kFailure;
  }
  if (buffer.kind == kMono3DKind && channels == 1) {
    // Positional processing waits for a 3-D voice to start the buffer.
    IDirectSound3DBuffer* positionalFace = nullptr;
    result = made->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&positionalFace));
    if (FAILED(result)) {
      logError(__LINE__, "Could not get 3D interface, %s", soundErrorText(result));
    } else {
      positionalFace->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE);
      positionalFace->Release();
    }
  }
  return 0;
}

// A target that already has a driver buffer keeps it and its format and takes only the bytes, so
// copyData fails if that buffer is smaller than the source's. A target without one shares the
// source's format and gets a buffer of the same size.
Result DX8Device::copyInto(SoundBuffer& target, const SoundBuffer& source) {
  target.size = source.size;
  if (!target.buffer) {
    target.format = source.format;
    if (makeDriverBuffer(target) != 0) return kFailure;
  }
  return copyData(target.buffer, source.buffer);
}

Result DX8Device::copyData(IDirectSoundBuffer8* target, IDirectSoundBuffer8* source) {
  void* to = nullptr;
  DWORD toBytes = 0;
  HRESULT result = lockWhole(target, to, toBytes);
  if (FAILED(result)) {
    logError(__LINE__, "Could not lock buffer: %s", soundErrorText(result));
    return kFailure;
  }
  void* from = nullptr;
  DWORD fromBytes = 0;
  result = lockWhole(source, from, fromBytes);
  if (FAILED(result)) {
    logError(__LINE__, "Could not lock buffer memory: %s", soundErrorText(result));
    target->Unlock(to, toBytes, nullptr, 0);
    return kFailure;
  }
  // A source too large for the target is not copied even in part, but both locks are still undone.
  const bool fits = toBytes >= fromBytes;
  if (fits) std::memcpy(to, from, fromBytes);
  source->Unlock(from, fromBytes, nullptr, 0);
  target->Unlock(to, toBytes, nullptr, 0);
  return fits ? 0 : kFailure;
}

Result DX8Device::duplicateBuffer(uint32_t handle, uint32_t* copy) {
  SoundBuffer* source = lookUp(buffers_, handle);
  if (!source || !source->buffer) return kFailure;
  uint32_t made = 0;
  createBuffer(source->kind, &made);
  // createBuffer has already stored the new record, so a failed copy must destroy it by handle to
  // leave no half-made buffer behind. The caller's handle is written only on success.
  if (copyInto(*buffers_[made - 1], *source) != 0) {
    destroyBuffer(made);
    return kFailure;
  }
  *copy = made;
  return 0;
}

Result DX8Device::copyBuffer(uint32_t target, uint32_t source) {
  SoundBuffer* to = lookUp(buffers_, target);
  SoundBuffer* from = lookUp(buffers_, source);
  if (!to || !from || !from->buffer) return kFailure;
  return copyInto(*to, *from);
}

Result DX8Device::conversionFormat(AudioData::Sample* sample, AudioData::Format** format, uint32_t* size,
                                   bool* needsConversion) {
  ComponentRef<AudioData::Format> sampleFormat = formatOf(sample);
  if (!sampleFormat) return kFailure;
  // For PCM the format and size are left as the caller had them, so they mean something only when
  // needsConversion comes back true.
  if (isPcm(sampleFormat.get())) {
    *needsConversion = false;
    return 0;
  }
  ComponentRef<AudioData::Format> pcm = pcmFormat();
  ComponentRef<AudioData::Converter> converter;
  AudioData::createComponent(AudioData::kConverterClassId, AudioData::kLibraryName, converter);
  if (!pcm || !converter) return kFailure;
  pcm->setFileType(AudioData::kWavFile);
  const Com::Result opened = converter->openSample(sample, pcm.get());
  if (Com::failed(opened)) return static_cast<Result>(opened);
  *format = pcm.share();
  *size = converter->outputSize();
  *needsConversion = true;
  return 0;
}

// Decodes the whole sample into memory of the caller's (freed with delete[]), as PCM of the format `pcm`.
Result DX8Device::convertedData(AudioData::Sample* sample, AudioData::Format* sampleFormat,
                                ComponentRef<AudioData::Format>& pcm, uint8_t*& data, uint32_t& size) {
  pcm = pcmFormat();
  ComponentRef<AudioData::Manager> manager;
  AudioData::createComponent(AudioData::kManagerClassId, AudioData::kLibraryName, manager);
  if (!pcm || !manager) return kFailure;
  const Com::Result convertible = manager->canConvert(sampleFormat, pcm.get());
  if (Com::failed(convertible)) return static_cast<Result>(convertible);
  ComponentRef<AudioData::Converter> converter;
  AudioData::createComponent(AudioData::kConverterClassId, AudioData::kLibraryName, converter);
  if (!converter || Com::failed(converter->openSample(sample, pcm.get()))) return kFailure;
  // The codec's figure comes from the file: no more than the largest driver buffer is ever allocated.
  const uint32_t total = converter->outputSize();
  if (total > DSBSIZE_MAX) return kFailure;
  data = new (std::nothrow) uint8_t[total];
  if (!data) return kFailure;
  size = 0;
  // Decoding ends when the converter has no more, the memory is full, or a call yields nothing,
  // which could otherwise loop forever. The size ends as the bytes really produced: with 100000
  // announced and calls giving 60000 and 30000, it is 90000.
  while (converter->hasMore() && size < total) {
    unsigned produced = 0;
    if (Com::failed(converter->convert(data + size, total - size, &produced))) {
      delete[] data;
      data = nullptr;
      return kFailure;
    }
    if (produced == 0) break;
    size += produced;
  }
  return 0;
}

Result DX8Device::fillBuffer(SoundBuffer& buffer, AudioData::Sample* sample, AudioData::Format* format,
                             const uint8_t* converted) {
  void* data = nullptr;
  DWORD bytes = 0;
  const HRESULT locked = lockWhole(buffer.buffer, data, bytes);
  if (FAILED(locked)) {
    logError(__LINE__, "Could not lock buffer memory : %s", soundErrorText(locked));
    return kFailure;
  }
  Result result = 0;
  if (converted) {
    uint8_t* to = static_cast<uint8_t*>(data);
    const uint32_t total = std::min<uint32_t>(buffer.size, bytes);
    uint32_t done = 0;
    // For 70000 bytes, two pieces of 32768 are copied, done reaches 65536 and the last copy moves
    // 4464. done never passes total, so the unsigned difference cannot wrap, and an exact multiple
    // ends with a copy of 0 bytes.
    for (; total - done >= kCopyPiece; done += kCopyPiece) {
      std::memcpy(to + done, converted + done, kCopyPiece);
      JIF_PollTasks();
    }
    std::memcpy(to + done, converted + done, total - done);
  } else {
    // PCM data is read straight into the locked memory, from the format's data offset and cut to
    // what was locked. A failed read still goes on to the unlock.
    const uint32_t count = std::min<uint32_t>(sample->dataSize(), bytes);
    if (Com::failed(sample->read(format->dataOffset(), data, count))) result = kFailure;
  }
  buffer.buffer->Unlock(data, bytes, nullptr, 0);
  return result;
}

Result DX8Device::loadBuffer(AudioData::Sample* sample, uint32_t handle) {
  SoundBuffer* buffer = lookUp(buffers_, handle);
  if (!buffer || !sample) return kFailure;
  ComponentRef<AudioData::Format> sampleFormat = formatOf(sample);
  if (!sampleFormat) return kFailure;
  ComponentRef<AudioData::Format> format = sampleFormat;
  uint8_t* converted = nullptr;
  if (isPcm(sampleFormat.get())) {
    buffer->size = sample->dataSize();
  } else {
    uint32_t size = 0;
    const Result result = convertedData(sample, sampleFormat.get(), format, converted, size);
    // The record is not touched until conversion has worked, so a sample that cannot be decoded
    // leaves the old sound in place.
    if (result != 0) return result;
    buffer->size = size;
  }
  buffer->format = format;
  Result result = makeDriverBuffer(*buffer);
  if (result == 0) result = fillBuffer(*buffer, sample, sampleFormat.get(), converted);
  delete[] converted;
  return result;
}

}  // namespace Audio
