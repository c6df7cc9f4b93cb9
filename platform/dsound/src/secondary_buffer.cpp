/*
 * Keeps a buffer's bytes in memory and plays them through an OpenAL source held only while it
 * plays. Play() starts with one whole copy of the data; after a write during such play,
 * feedFromNowOn() turns this and later plays to short chunks queued ahead of the play cursor.
 * feed() refills that queue and notices the end, so it has to run regularly; status and position
 * queries call it too. Volume, pitch, 3-D and effect values stay in the object, and takeSource()
 * puts them on each new source.
 */
#include "secondary_buffer.h"

#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "layer_state.h"
#include "sound_device.h"
#include "wave_format.h"

namespace DSound {

namespace {

// Data is handed to OpenAL in pieces of a hundredth of a second of the buffer's own rate, kept this many
// pieces ahead of the play cursor (more when the buffer plays faster): a small lead, so that data written
// into a playing buffer over what is queued costs little to queue again.
constexpr DWORD kChunkDivisor = 100;
// At 44100 Hz a chunk is 441 frames and the lead 1764 frames, about 40 ms at normal pitch.
constexpr DWORD kChunksAhead = 4;
// Takes over below 3200 Hz, where a hundredth of a second is less than 32 frames.
constexpr DWORD kMinimumChunkFrames = 32;

HRESULT checkDescription(const DSBUFFERDESC& description) {
  const WAVEFORMATEX* format = description.lpwfxFormat;
  const DWORD flags = description.dwFlags;
  if (!format || description.dwBufferBytes < DSBSIZE_MIN || description.dwBufferBytes > DSBSIZE_MAX) {
    return DSERR_INVALIDPARAM;
  }
  if (!isPlayablePcm(*format)) return DSERR_BADFORMAT;
  const bool bothLocations = (flags & DSBCAPS_LOCHARDWARE) && (flags & DSBCAPS_LOCSOFTWARE);
  const bool deferredAndPlaced = (flags & DSBCAPS_LOCDEFER) && (flags & (DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE));
  const bool bad3D = (flags & DSBCAPS_CTRL3D) && (format->nChannels != 1 || (flags & DSBCAPS_CTRLPAN));
  if (bothLocations || deferredAndPlaced || bad3D) return DSERR_INVALIDPARAM;
  // The product is 64 bits wide because it passes 32 bits from about 4.3 million bytes on. For
  // example, 26460 bytes at 176400 bytes a second last 150 ms. The division uses a field of the
  // format, so the format is checked first.
  const uint64_t milliseconds = uint64_t{description.dwBufferBytes} * 1000 / format->nAvgBytesPerSec;
  if ((flags & DSBCAPS_CTRLFX) && milliseconds < DSBSIZE_FX_MIN) return DSERR_BUFFERTOOSMALL;
  return DS_OK;
}

// Mono samples to stereo frames that carry each sample in both channels.
template <class Sample>
void doubleChannel(const uint8_t* mono, DWORD bytes, uint8_t* stereo) {
  // Samples 1, 2 become 1, 1, 2, 2, so stereo must have room for twice the bytes. The copies go
  // through memcpy because a byte pointer need not be aligned for the sample type.
  const DWORD samples = bytes / sizeof(Sample);
  for (DWORD at = 0; at < samples; ++at) {
    Sample sample;
    std::memcpy(&sample, mono + at * sizeof(Sample), sizeof(Sample));
    std::memcpy(stereo + 2 * at * sizeof(Sample), &sample, sizeof(Sample));
    std::memcpy(stereo + (2 * at + 1) * sizeof(Sample), &sample, sizeof(Sample));
  }
}

}  // namespace

// On failure made is left untouched, so the caller may use it only after DS_OK.
HRESULT SecondaryBuffer::create(SoundDevice* device, const DSBUFFERDESC& description, SecondaryBuffer*& made) {
  LayerState& state = LayerState::the();
  const HRESULT check = checkDescription(description);
  if (FAILED(check)) {
    state.record("CreateSoundBuffer flags=0x%x bytes=%u refused 0x%08x", description.dwFlags,
                 description.dwBufferBytes, static_cast<unsigned>(check));
    return check;
  }
  std::unique_ptr<uint8_t[]> memory(new (std::nothrow) uint8_t[description.dwBufferBytes]);
  if (!memory) return DSERR_OUTOFMEMORY;
  // Eight-bit PCM is unsigned and rests at 0x80; sixteen-bit PCM is signed and rests at zero.
  const uint8_t silence = description.lpwfxFormat->wBitsPerSample == 8 ? 0x80 : 0;
  std::memset(memory.get(), silence, description.dwBufferBytes);
  made = new SecondaryBuffer(device, description, std::move(memory));
  return DS_OK;
}

// playableEnd_ leaves out a last incomplete frame: of 1003 bytes in 4-byte frames, 1000 are
// played, though Lock() still gives access to all 1003.
SecondaryBuffer::SecondaryBuffer(SoundDevice* device, const DSBUFFERDESC& description,
                                 std::unique_ptr<uint8_t[]> memory)
    : device_(device),
      number_(LayerState::the().nextBufferNumber()),
      flags_(description.dwFlags),
      format_(*description.lpwfxFormat),
      size_(description.dwBufferBytes),
      playableEnd_(size_ - size_ % format_.nBlockAlign),
      memory_(std::move(memory)) {
  format_.cbSize = 0;
  device_->AddRef();
  LayerState::the().addBuffer(this);
  LayerState::the().record("buffer %u: CreateSoundBuffer flags=0x%x bytes=%u channels=%u rate=%u bits=%u",
                           number_, flags_, size_, format_.nChannels, format_.nSamplesPerSec,
                           format_.wBitsPerSample);
}

SecondaryBuffer::~SecondaryBuffer() {
  device_->makeCurrent();
  // The source goes first, because OpenAL does not delete slots or buffers that a source still
  // uses. It also moves the queued buffers to spareBuffers_, from where they are deleted below.
  // The device is released last, since the steps before need it.
  giveBackSource();
  if (effect_) effect_->detach();
  if (slot_) device_->effectSlots().giveBack(slot_);
  deleteEffectObjects();
  if (!spareBuffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(spareBuffers_.size()), spareBuffers_.data());
  LayerState::the().removeBuffer(this);
  LayerState::the().record("buffer %u: Released", number_);
  device_->removeBuffer(this);
  device_->Release();
}

HRESULT SecondaryBuffer::QueryInterface(REFIID interfaceId, void** out) {
  if (!out) return E_POINTER;
  if (interfaceId == IID_IDirectSoundBuffer8 || interfaceId == IID_IDirectSoundBuffer ||
      interfaceId == Com::Unknown::iid) {
    *out = static_cast<IDirectSoundBuffer8*>(this);
  } else if (interfaceId == IID_IDirectSound3DBuffer && (flags_ & DSBCAPS_CTRL3D)) {
    *out = static_cast<IDirectSound3DBuffer*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG SecondaryBuffer::AddRef() { return ++count_; }

ULONG SecondaryBuffer::Release() {
  const ULONG left = --count_;
  if (left == 0) delete this;
  return left;
}

double SecondaryBuffer::pitch() const {
  // A frequency of 22050 on 44100 Hz data gives 0.5: half the speed, an octave lower.
  return frequency_ == DSBFREQUENCY_ORIGINAL ? 1.0 : double(frequency_) / format_.nSamplesPerSec;
}

bool SecondaryBuffer::takeSource() {
  if (source_) return true;
  device_->makeCurrent();
  // Clears an older error, so that the check below speaks of alGenSources alone.
  alGetError();
  alGenSources(1, &source_);
  if (alGetError() != AL_NO_ERROR) {
    source_ = 0;
    return false;
  }
  // No volume gives a negative gain, so pushGain() cannot take the new source's gain for one
  // already set.
  sourceGain_ = -1.0f;
  // The order counts: configureSource() settles whether data goes in as mono or stereo before any
  // is queued, settleEffect() makes a slot that waited for a source, and connectEffect() joins a
  // slot that was there already.
  configureSource();
  settleEffect();
  connectEffect();
  applyGain();
  applyPitch();
  return true;
}

// Brings the source into line with the 3-D values in force. Mono data is queued as mono while
// positional and doubled to stereo otherwise, and one queue cannot hold both layouts. When the
// layout changes, the data is therefore taken off the source and handed over again from the play
// cursor.
void SecondaryBuffer::configureSource() {
  const bool mono = positional() && format_.nChannels == 1;
  if (playsWhole_ && monoQueued_ != mono) {
    // A copy that has already run out must not be started again by the change, so the play is
    // ended instead.
    if (wholeEnded()) {
      endPlaying();
      monoQueued_ = mono;
      return;
    }
    playCursor_ = wholeCursor();
    monoQueued_ = mono;
    if (effect_) applyEffectMix();
    applyPositional();
    playWhole();
    return;
  }
  const bool requeue = !queue_.empty() && monoQueued_ != mono;
  if (requeue) unqueueFromCursor();
  const bool layoutChanged = monoQueued_ != mono;
  monoQueued_ = mono;
  // The send level depends on the layout, so the filters are set again before the new data plays.
  if (layoutChanged && effect_) applyEffectMix();
  applyPositional();
  if (requeue) feed();
}

// What is queued and not yet played goes back: the next feed takes it from the memory again.
void SecondaryBuffer::unqueueFromCursor() {
  // The offset counts from the oldest chunk still queued, so played chunks go first. The cursor is
  // read before flushQueue(), because a stopped source no longer tells where it was.
  reclaimPlayed();
  playCursor_ = cursorInQueue();
  flushQueue();
  feedCursor_ = playCursor_;
  // The chunk with the end of the data may be among those taken back, so it has to be fed again.
  fedToEnd_ = false;
}

bool SecondaryBuffer::queuedOverlaps(const void* part, DWORD bytes) const {
  const DWORD start = static_cast<DWORD>(static_cast<const uint8_t*>(part) - memory_.get());
  return std::any_of(queue_.begin(), queue_.end(), [&](const Chunk& chunk) {
    // Both ranges leave out their end: a write of 50 bytes at 100 does not touch a chunk that
    // starts at 150, but one of 51 bytes does.
    return start < chunk.start + chunk.bytes && chunk.start < start + bytes;
  });
}

void SecondaryBuffer::applyPositional() {
  if (!source_) return;
  device_->makeCurrent();
  if (!positional()) {
    // The buffer's frames reach the output channels as they are: no panning, no distance, no listener.
    alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source_, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    return;
  }
  const Positional& at = heard_;
  alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_FALSE);
  alSourcei(source_, AL_SOURCE_RELATIVE, at.mode == DS3DMODE_HEADRELATIVE ? AL_TRUE : AL_FALSE);
  alSourcef(source_, AL_ROLLOFF_FACTOR, device_->rolloffFactor());
  alSourcef(source_, AL_REFERENCE_DISTANCE, at.minimum);
  alSourcef(source_, AL_MAX_DISTANCE, at.maximum);
  // DirectSound's z axis points away from the listener and OpenAL's towards it, so z changes sign:
  // 5 ahead becomes -5. The velocity follows the same rule.
  alSource3f(source_, AL_POSITION, at.position.x, at.position.y, -at.position.z);
  alSource3f(source_, AL_VELOCITY, at.velocity.x, at.velocity.y, -at.velocity.z);
}

// Leaves playing_ and the cursors alone; callers set them, and one that wants the position must
// read it before this call. The order inside matters too, since OpenAL does not delete a buffer
// that is still attached to a source.
void SecondaryBuffer::giveBackSource() {
  if (!source_) return;
  flushQueue();
  alDeleteSources(1, &source_);
  source_ = 0;
  playsWhole_ = false;
  // The whole copy goes with the source, so that OpenAL holds the data of playing buffers only.
  if (wholeBuffer_) alDeleteBuffers(1, &wholeBuffer_);
  wholeBuffer_ = 0;
  wholeCurrent_ = false;
}

void SecondaryBuffer::reclaimPlayed() {
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  // OpenAL returns buffers oldest first, so each one matches the front of queue_. A whole copy is
  // not in queue_, so nothing is unqueued for it.
  for (; processed > 0 && !queue_.empty(); --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    spareBuffers_.push_back(buffer);
    queue_.pop_front();
  }
}

void SecondaryBuffer::flushQueue() {
  // Stopping marks all that the source has queued as processed, which lets reclaimPlayed() empty
  // the queue.
  alSourceStop(source_);
  reclaimPlayed();
}

// The source's offset counts frames from the start of what is still queued.
DWORD SecondaryBuffer::cursorInQueue() const {
  ALint offset = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  DWORD frames = static_cast<DWORD>(std::max(offset, 0));
  // With two chunks of 441 frames at bytes 0 and 1764 and 4 bytes a frame, an offset of 500 passes
  // the first chunk and lands 59 frames into the second: 1764 + 236 = 2000.
  for (const Chunk& chunk : queue_) {
    const DWORD chunkFrames = chunk.bytes / frameBytes();
    if (frames < chunkFrames) return chunk.start + frames * frameBytes();
    frames -= chunkFrames;
  }
  // With nothing left in the queue the cursor stands where the next chunk would start, and the end
  // of the data counts as position 0.
  return feedCursor_ == playableEnd_ ? 0 : feedCursor_;
}

DWORD SecondaryBuffer::queuedFrames() const {
  DWORD frames = 0;
  for (const Chunk& chunk : queue_) frames += chunk.bytes / frameBytes();
  return frames;
}

void SecondaryBuffer::queueChunk() {
  const DWORD chunkFrames = std::max(format_.nSamplesPerSec / kChunkDivisor, kMinimumChunkFrames);
  // A chunk stops at playableEnd_ and does not run on into the start, so cursorInQueue() can find
  // a position by adding to the chunk's start.
  const DWORD bytes = std::min(chunkFrames * frameBytes(), playableEnd_ - feedCursor_);
  ALsizei alBytes = 0;
  const uint8_t* data = sourceData(memory_.get() + feedCursor_, bytes, stereo_, alBytes);
  ALuint buffer = 0;
  // Buffers that have played are filled again, so new ones are made only while the queue grows
  // beyond what it held before.
  if (spareBuffers_.empty()) {
    alGenBuffers(1, &buffer);
  } else {
    buffer = spareBuffers_.back();
    spareBuffers_.pop_back();
  }
  alBufferData(buffer, sourceFormat(), data, alBytes, static_cast<ALsizei>(format_.nSamplesPerSec));
  alSourceQueueBuffers(source_, 1, &buffer);
  queue_.push_back({buffer, feedCursor_, bytes});
  feedCursor_ += bytes;
  if (feedCursor_ == playableEnd_) {
    // Looping is done here by feeding from the start again. A buffer played once sets fedToEnd_
    // instead, which tells feed() to end it when the queue is empty.
    if (looping_) {
      feedCursor_ = 0;
    } else {
      fedToEnd_ = true;
    }
  }
}

ALenum SecondaryBuffer::sourceFormat() const {
  const bool eightBits = format_.wBitsPerSample == 8;
  return monoQueued_ ? (eightBits ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                     : (eightBits ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
}

// Gives back data itself when it can go in as it is, else a pointer into stereo, which holds until
// that vector changes. alBytes is the size after doubling: 441 bytes of mono become 882.
const uint8_t* SecondaryBuffer::sourceData(const uint8_t* data, DWORD bytes, std::vector<uint8_t>& stereo,
                                           ALsizei& alBytes) const {
  alBytes = static_cast<ALsizei>(bytes);
  if (format_.nChannels != 1 || monoQueued_) return data;
  // Both channels carry the one: a centred mono source would be panned below full level.
  stereo.resize(2 * size_t{bytes});
  if (format_.wBitsPerSample == 8) {
    doubleChannel<uint8_t>(data, bytes, stereo.data());
  } else {
    doubleChannel<int16_t>(data, bytes, stereo.data());
  }
  alBytes *= 2;
  return stereo.data();
}

// OpenAL fades a source in that starts inside its data, so the copy starts at the play cursor: the memory
// from there to its end, and on round to the cursor for a looping buffer.
void SecondaryBuffer::playWhole() {
  alSourceStop(source_);
  // The buffer is detached first, because OpenAL refuses new data for one that is attached to a
  // source.
  alSourcei(source_, AL_BUFFER, 0);
  const bool roundCopy = looping_ && playCursor_ > 0;
  // The old copy serves again only if the bytes, the layout, the starting point and the way round
  // are all the same. Lock() and Unlock() clear wholeCurrent_ because the bytes may have changed.
  if (!wholeCurrent_ || wholeMono_ != monoQueued_ || wholeOrigin_ != playCursor_ || wholeRound_ != roundCopy) {
    if (!wholeBuffer_) alGenBuffers(1, &wholeBuffer_);
    const uint8_t* from = memory_.get() + playCursor_;
    DWORD bytes = playableEnd_ - playCursor_;
    std::vector<uint8_t> rotated;
    // With 1000 playable bytes and the cursor at 600, a looping copy holds bytes 600 to 999 and
    // then 0 to 599; a copy played once holds the first part only.
    if (roundCopy) {
      rotated.assign(from, from + bytes);
      rotated.insert(rotated.end(), memory_.get(), memory_.get() + playCursor_);
      from = rotated.data();
      bytes = playableEnd_;
    }
    std::vector<uint8_t> stereo;
    ALsizei alBytes = 0;
    const uint8_t* data = sourceData(from, bytes, stereo, alBytes);
    alBufferData(wholeBuffer_, sourceFormat(), data, alBytes, static_cast<ALsizei>(format_.nSamplesPerSec));
    wholeCurrent_ = true;
    wholeMono_ = monoQueued_;
    wholeOrigin_ = playCursor_;
    wholeRound_ = roundCopy;
  }
  alSourcei(source_, AL_BUFFER, static_cast<ALint>(wholeBuffer_));
  alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
  alSourcePlay(source_);
  playsWhole_ = true;
}

DWORD SecondaryBuffer::wholeCursor() const {
  ALint offset = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  // The offset counts from where the copy starts. With an origin of 600 and 1000 playable bytes,
  // 500 bytes on is 1100, which wraps to 100. One subtraction is enough, since the copy is no
  // longer than the playable data.
  const DWORD at = wholeOrigin_ + static_cast<DWORD>(std::max(offset, 0)) * frameBytes();
  return at < playableEnd_ ? at : at - playableEnd_;
}

// A whole copy played once stops by itself at its end.
bool SecondaryBuffer::wholeEnded() const {
  if (looping_) return false;
  // The starting value means that a failed query reads as still playing.
  ALint sourceState = AL_PLAYING;
  alGetSourcei(source_, AL_SOURCE_STATE, &sourceState);
  return sourceState == AL_STOPPED;
}

// Unlock() comes here when the program writes while the whole copy plays. The copy cannot be
// changed under the source, so playing goes on from the same place in chunks, and
// writtenWhilePlaying_ makes later Play() calls begin with chunks too.
void SecondaryBuffer::feedFromNowOn() {
  device_->makeCurrent();
  writtenWhilePlaying_ = true;
  if (wholeEnded()) {
    endPlaying();
    return;
  }
  playCursor_ = wholeCursor();
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  // queueChunk() does the looping from here on; with this flag left set, OpenAL would repeat the
  // queue itself.
  alSourcei(source_, AL_LOOPING, AL_FALSE);
  playsWhole_ = false;
  feedCursor_ = playCursor_;
  fedToEnd_ = false;
  feed();
}

void SecondaryBuffer::prepareMix() {
  // Hands over the volume that applyGain() held back for a device that mixes on request.
  pushGain();
  feed();
}

void SecondaryBuffer::feed() {
  if (!playing_) return;
  device_->makeCurrent();
  if (playsWhole_) {
    // The whole copy needs no feeding; the end of a single play is all there is to notice.
    if (wholeEnded()) endPlaying();
    return;
  }
  reclaimPlayed();
  // The queue is empty and no more data will come: this is how a fed buffer played once ends. An
  // empty queue without fedToEnd_ only means that feeding came late.
  if (queue_.empty() && fedToEnd_) {
    endPlaying();
    return;
  }
  playCursor_ = cursorInQueue();
  const DWORD chunkFrames = std::max(format_.nSamplesPerSec / kChunkDivisor, kMinimumChunkFrames);
  // At double pitch the source uses frames twice as fast, so the lead at 44100 Hz grows from 1764
  // to 3528 frames. A pitch below 1 does not shorten it.
  const double lead = double(chunkFrames) * kChunksAhead * std::max(1.0, pitch());
  while (!fedToEnd_ && queuedFrames() < lead) queueChunk();
  ALint sourceState = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &sourceState);
  // Starts a new source, and also one that stopped by itself because its queue ran dry.
  if (sourceState != AL_PLAYING && !queue_.empty()) alSourcePlay(source_);
}

// A buffer played once ends where its data ends; its position goes back to the start.
void SecondaryBuffer::endPlaying() {
  giveBackSource();
  playing_ = false;
  fedToEnd_ = false;
  playCursor_ = feedCursor_ = 0;
}

void SecondaryBuffer::lose() {
  if (playing_) {
    device_->makeCurrent();
    giveBackSource();
    playing_ = false;
  }
  // The bytes in memory_ stay as they are. Lock(), Play() and SetFX() refuse with DSERR_BUFFERLOST
  // until Restore() clears the mark.
  lost_ = true;
}

HRESULT SecondaryBuffer::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  // Feeding first lets a play that has just run out be reported as stopped.
  feed();
  *status = location_;
  if (playing_) *status |= DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
  if (lost_) *status |= DSBSTATUS_BUFFERLOST;
  return DS_OK;
}

HRESULT SecondaryBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  if (!playCursor && !writeCursor) return DSERR_INVALIDPARAM;
  feed();
  if (playsWhole_) {
    // The write cursor stands as far ahead as a fed buffer's would.
    playCursor_ = wholeCursor();
    const DWORD chunkFrames = std::max(format_.nSamplesPerSec / kChunkDivisor, kMinimumChunkFrames);
    const DWORD lead = static_cast<DWORD>(chunkFrames * kChunksAhead * std::max(1.0, pitch())) * frameBytes();
    // A lead longer than the buffer is cut to its length, so that one subtraction below is enough
    // to wrap.
    const DWORD ahead = playCursor_ + std::min(lead, playableEnd_);
    if (playCursor) *playCursor = playCursor_;
    // With 10000 playable bytes, the cursor at 8000 and a lead of 7056, ahead is 15056: a looping
    // buffer reports 5056, one played once reports 0.
    if (writeCursor) *writeCursor = ahead < playableEnd_ ? ahead : looping_ ? ahead - playableEnd_ : 0;
    return DS_OK;
  }
  if (playCursor) *playCursor = playCursor_;
  // For a fed buffer this is where the next chunk will be read: the bytes between the two cursors
  // are already queued. The end is given as 0 to stay inside the buffer.
  if (writeCursor) *writeCursor = !playing_ ? playCursor_ : feedCursor_ == playableEnd_ ? 0 : feedCursor_;
  return DS_OK;
}

HRESULT SecondaryBuffer::GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) {
  if (!format && !sizeWritten) return DSERR_INVALIDPARAM;
  if (format) {
    if (sizeAllocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
    *format = format_;
  }
  if (sizeWritten) *sizeWritten = sizeof(WAVEFORMATEX);
  return DS_OK;
}

HRESULT SecondaryBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2,
                              DWORD* bytes2, DWORD flags) {
  if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
  if (lost_) return DSERR_BUFFERLOST;
  // Replaces the caller's offset with the write cursor, brought up to date by the call.
  if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = size_;
  if (offset >= size_ || bytes == 0 || bytes > size_) return DSERR_INVALIDPARAM;
  // A lock may run past the end: in a 1000-byte buffer, 300 bytes from 900 give 100 at the end and
  // 200 at the start. A caller that leaves no room for the second part is refused, not given less.
  const DWORD first = std::min(bytes, size_ - offset);
  if (first < bytes && !(part2 && bytes2)) return DSERR_INVALIDPARAM;
  wholeCurrent_ = false;
  *part1 = memory_.get() + offset;
  *bytes1 = first;
  if (part2) *part2 = first < bytes ? memory_.get() : nullptr;
  if (bytes2) *bytes2 = bytes - first;
  return DS_OK;
}

HRESULT SecondaryBuffer::Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) {
  const uint8_t* start = memory_.get();
  const auto inside = [&](LPVOID part, DWORD bytes) {
    const uint8_t* at = static_cast<const uint8_t*>(part);
    // Comparing with the bytes left, instead of adding to the pointer, keeps a huge count from
    // overflowing.
    return at >= start && at <= start + size_ && bytes <= size_ - DWORD(at - start);
  };
  if (!part1 || !inside(part1, bytes1) || (part2 && !inside(part2, bytes2))) return DSERR_INVALIDPARAM;
  // Cleared again after Lock(), since a Play() between the two calls may have copied bytes that
  // were not yet final.
  wholeCurrent_ = false;
  if (playsWhole_) {
    feedFromNowOn();
  } else if (playing_ && (queuedOverlaps(part1, bytes1) || (part2 && queuedOverlaps(part2, bytes2)))) {
    // Bytes written over data that the source holds and has not played yet are what plays.
    device_->makeCurrent();
    unqueueFromCursor();
    feed();
  }
  return DS_OK;
}

HRESULT SecondaryBuffer::Play(DWORD, DWORD, DWORD flags) {
  if (lost_) return DSERR_BUFFERLOST;
  LayerState::the().record("buffer %u: Play %s", number_, flags & DSBPLAY_LOOPING ? "looping" : "once");
  // Runs before looping_ changes, because wholeEnded() depends on it: a single play that is over
  // must be noticed as such, so that this call starts afresh.
  feed();
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  if (playing_ && playsWhole_) {
    // A copy that starts inside the memory holds what one way of playing wants only.
    if (wholeOrigin_ == 0) {
      // From origin 0 the copy holds all playable bytes for either way, so the flag can change
      // without interrupting the sound.
      alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
    } else if (wholeRound_ != looping_) {
      // The copy held only the tail, or the tail and the start after it. The other way of playing
      // needs a new copy, made from where the sound is now.
      playCursor_ = wholeCursor();
      playWhole();
    }
    return DS_OK;
  }
  if (playing_) {
    // The last chunk is queued already; feeding goes on from the start right behind it, so the
    // change to looping leaves no gap.
    if (looping_ && fedToEnd_) {
      fedToEnd_ = false;
      feedCursor_ = 0;
    }
    feed();
    return DS_OK;
  }
  // Without a source the call fails, and the buffer stays stopped at its old position.
  if (!takeSource()) return DSERR_ALLOCATED;
  playing_ = true;
  fedToEnd_ = false;
  feedCursor_ = playCursor_;
  // Once the whole copy plays, the feed() below only looks for its end; otherwise it fills the
  // queue and starts the source.
  if (!writtenWhilePlaying_) playWhole();
  feed();
  return DS_OK;
}

HRESULT SecondaryBuffer::Stop() {
  LayerState::the().record("buffer %u: Stop", number_);
  if (!playing_) return DS_OK;
  device_->makeCurrent();
  if (playsWhole_) {
    // The position is read before giveBackSource() deletes the source it comes from. The next
    // Play() goes on from there, or from the start if the single play was already over.
    playCursor_ = wholeEnded() ? 0 : wholeCursor();
  } else {
    reclaimPlayed();
    playCursor_ = cursorInQueue();
  }
  giveBackSource();
  playing_ = false;
  fedToEnd_ = false;
  feedCursor_ = playCursor_;
  return DS_OK;
}

HRESULT SecondaryBuffer::SetCurrentPosition(DWORD position) {
  if (position >= size_) return DSERR_INVALIDPARAM;
  LayerState::the().record("buffer %u: SetCurrentPosition %u", number_, position);
  // In a 1003-byte buffer of 4-byte frames, 998 becomes 996. A position of 1001 becomes 1000,
  // which is playableEnd_, and the line after the flush turns that into 0.
  position = std::min(position - position % frameBytes(), playableEnd_);
  if (playing_) {
    device_->makeCurrent();
    flushQueue();
  }
  playCursor_ = feedCursor_ = position == playableEnd_ ? 0 : position;
  fedToEnd_ = false;
  // The stopped whole copy starts again from the new position; a fed buffer gets its new chunks
  // from feed().
  if (playsWhole_) playWhole();
  feed();
  return DS_OK;
}

HRESULT SecondaryBuffer::SetFormat(const WAVEFORMATEX*) { return DSERR_INVALIDCALL; }

HRESULT SecondaryBuffer::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  LayerState::the().record("buffer %u: SetVolume %d", number_, volume);
  volume_ = volume;
  applyGain();
  return DS_OK;
}

HRESULT SecondaryBuffer::SetFrequency(DWORD frequency) {
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)) {
    return DSERR_INVALIDPARAM;
  }
  LayerState::the().record("buffer %u: SetFrequency %u", number_, frequency);
  frequency_ = frequency;
  applyPitch();
  return DS_OK;
}

// A device that mixes only when asked hands the source the volume in force when it mixes: a volume set and
// set back in between changes nothing there.
void SecondaryBuffer::applyGain() {
  gainDue_ = true;
  if (!device_->mixesOnRequest()) pushGain();
}

// Hundredths of a decibel to a linear gain.
void SecondaryBuffer::pushGain() {
  if (!source_ || !gainDue_) return;
  gainDue_ = false;
  // A volume of 0 gives 1, -600 gives about 0.5 and -2000 gives 0.1.
  const float gain = static_cast<float>(std::pow(10.0, volume_ / 2000.0));
  if (gain == sourceGain_) return;
  device_->makeCurrent();
  alSourcef(source_, AL_GAIN, gain);
  sourceGain_ = gain;
}

void SecondaryBuffer::applyPitch() {
  if (!source_) return;
  device_->makeCurrent();
  alSourcef(source_, AL_PITCH, static_cast<ALfloat>(pitch()));
}

HRESULT SecondaryBuffer::Restore() {
  lost_ = false;
  return DS_OK;
}

HRESULT SecondaryBuffer::AcquireResources(DWORD flags, DWORD, DWORD*) {
  if (!(flags_ & DSBCAPS_LOCDEFER)) return DSERR_INVALIDCALL;
  LayerState& state = LayerState::the();
  state.record("buffer %u: AcquireResources %u", number_, flags);
  HRESULT injected;
  if (state.takeInjected(Injected::AcquireResources, injected)) return injected;
  // The location is only remembered for GetStatus(); playing does not depend on it.
  location_ = (flags & DSBPLAY_LOCHARDWARE) ? DSBSTATUS_LOCHARDWARE : DSBSTATUS_LOCSOFTWARE;
  return DS_OK;
}

HRESULT SecondaryBuffer::GetMode(DWORD* mode) {
  if (!mode) return DSERR_INVALIDPARAM;
  *mode = heard_.mode;
  return DS_OK;
}

namespace {

const char* applied(DWORD apply) { return apply == DS3D_DEFERRED ? "deferred" : "immediate"; }

bool finite(float x, float y = 0.0f, float z = 0.0f) {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

}  // namespace

template <class Change>
void SecondaryBuffer::change3D(DWORD apply, Change change) {
  if (apply == DS3D_DEFERRED) {
    // The first deferred change starts from the values in force, so the commit can replace the
    // whole set without losing those left unchanged.
    if (!hasDeferred_) deferred_ = heard_;
    hasDeferred_ = true;
    change(deferred_);
    return;
  }
  change(heard_);
  // An immediate change goes into the waiting set as well. Otherwise a position deferred before an
  // immediate SetMode() would bring the old mode back when committed.
  if (hasDeferred_) change(deferred_);
  configureSource();
}

void SecondaryBuffer::commitDeferred() {
  if (!hasDeferred_) return;
  heard_ = deferred_;
  hasDeferred_ = false;
  // All deferred changes reach the source in one step, so it does not play a half-changed set.
  configureSource();
}

HRESULT SecondaryBuffer::SetMode(DWORD mode, DWORD apply) {
  if (mode > DS3DMODE_DISABLE || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  LayerState::the().record("buffer %u: SetMode %u %s", number_, mode, applied(apply));
  change3D(apply, [mode](Positional& values) { values.mode = mode; });
  return DS_OK;
}

HRESULT SecondaryBuffer::SetPosition(float x, float y, float z, DWORD apply) {
  if (!finite(x, y, z) || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  LayerState::the().record("buffer %u: SetPosition %g %g %g %s", number_, x, y, z, applied(apply));
  change3D(apply, [&](Positional& values) { values.position = {x, y, z}; });
  return DS_OK;
}

HRESULT SecondaryBuffer::SetVelocity(float x, float y, float z, DWORD apply) {
  if (!finite(x, y, z) || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  LayerState::the().record("buffer %u: SetVelocity %g %g %g %s", number_, x, y, z, applied(apply));
  change3D(apply, [&](Positional& values) { values.velocity = {x, y, z}; });
  return DS_OK;
}

HRESULT SecondaryBuffer::SetMinDistance(float distance, DWORD apply) {
  // The finite() test is needed beside the comparison: neither infinity nor NaN is caught by
  // distance <= 0.
  if (!finite(distance) || distance <= 0 || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  LayerState::the().record("buffer %u: SetMinDistance %g %s", number_, distance, applied(apply));
  change3D(apply, [distance](Positional& values) { values.minimum = distance; });
  return DS_OK;
}

HRESULT SecondaryBuffer::SetMaxDistance(float distance, DWORD apply) {
  if (!finite(distance) || distance <= 0 || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  LayerState::the().record("buffer %u: SetMaxDistance %g %s", number_, distance, applied(apply));
  change3D(apply, [distance](Positional& values) { values.maximum = distance; });
  return DS_OK;
}

HRESULT SecondaryBuffer::SetFX(DWORD effectCount, const DSEFFECTDESC* effects, DWORD* results) {
  if (!(flags_ & DSBCAPS_CTRLFX)) return DSERR_CONTROLUNAVAIL;
  if (effectCount > 1) return DSERR_UNSUPPORTED;
  if (effectCount == 1 && (!effects || effects->dwSize != sizeof(DSEFFECTDESC) || effects->dwFlags != 0)) {
    return DSERR_INVALIDPARAM;
  }
  if (lost_) return DSERR_BUFFERLOST;
  LayerState& state = LayerState::the();
  if (effectCount == 0) {
    state.record("buffer %u: SetFX none", number_);
    removeEffect();
    return DS_OK;
  }
  Effect* made = Effect::make(effects->guidDSFXClass, this);
  if (!made) {
    state.record("buffer %u: SetFX unknown", number_);
    if (results) results[0] = DSFXR_UNKNOWN;
    return REGDB_E_CLASSNOTREG;
  }
  state.record("buffer %u: SetFX %s", number_, made->name());
  // Comes before removeEffect(), so that a failure here leaves the earlier effect in place.
  if (!makeEffectObjects()) {
    // Drops the one reference that make() gave; nobody else holds the new effect yet.
    made->detach();
    if (results) results[0] = DSFXR_FAILED;
    return DSERR_OUTOFMEMORY;
  }
  removeEffect();
  effect_ = made;
  playEffect();
  if (results) results[0] = DSFXR_LOCSOFTWARE;
  return DS_OK;
}

HRESULT SecondaryBuffer::GetObjectInPath(REFGUID object, DWORD index, REFGUID interfaceId, void** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  // A buffer has one effect at most, so only index 0 can name it.
  if (!effect_ || index != 0 || (object != GUID_All_Objects && object != effect_->classId())) {
    return DSERR_OBJECTNOTFOUND;
  }
  *out = effect_->face(interfaceId);
  return *out ? DS_OK : E_NOINTERFACE;
}

void SecondaryBuffer::effectChanged(const Effect& effect, const char* call, const char* values) {
  LayerState::the().record("buffer %u: %s %s %s", number_, effect.name(), call, values);
  playEffect();
}

bool SecondaryBuffer::makeEffectObjects() {
  // One filter speaks for both, since they are made and deleted together.
  if (directFilter_) return true;
  device_->makeCurrent();
  alGetError();
  alGenFilters(1, &directFilter_);
  if (alGetError() != AL_NO_ERROR) directFilter_ = 0;
  alGenFilters(1, &sendFilter_);
  if (alGetError() != AL_NO_ERROR) sendFilter_ = 0;
  // One filter without the other is of no use. Both are cleared, so that the next call tries from
  // the beginning.
  if (!directFilter_ || !sendFilter_) {
    deleteEffectObjects();
    return false;
  }
  for (ALuint filter : {directFilter_, sendFilter_}) {
    alFilteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    // With high frequencies let through in full, the low-pass filter changes only the level, by
    // the gain applyEffectMix() sets.
    alFilterf(filter, AL_LOWPASS_GAINHF, 1.0f);
  }
  return true;
}

void SecondaryBuffer::deleteEffectObjects() {
  if (directFilter_) alDeleteFilters(1, &directFilter_);
  if (sendFilter_) alDeleteFilters(1, &sendFilter_);
  directFilter_ = sendFilter_ = 0;
}

void SecondaryBuffer::removeEffect() {
  if (!effect_) return;
  effect_->detach();
  effect_ = nullptr;
  // effect_ is null by now, so this takes the filter and the slot off the source before the slot
  // is given back.
  connectEffect();
  device_->makeCurrent();
  if (slot_) device_->effectSlots().giveBack(slot_);
  slot_ = 0;
  slotDue_ = false;
}

void SecondaryBuffer::playEffect() {
  device_->makeCurrent();
  // The slot no longer matches the values. settleEffect() replaces it now if there is a source,
  // else when takeSource() next gets one.
  slotDue_ = true;
  settleEffect();
  applyEffectMix();
}

// An effect slot hears the sum of the channels a source sends it: the send of data queued in two channels
// is halved, so that the effect hears a mono buffer, carried in both, at its own level.
void SecondaryBuffer::applyEffectMix() {
  device_->makeCurrent();
  const EffectMix mix = effect_->mix();
  alFilterf(directFilter_, AL_LOWPASS_GAIN, mix.direct);
  alFilterf(sendFilter_, AL_LOWPASS_GAIN, monoQueued_ ? mix.send : mix.send / 2);
  connectEffect();
}

// A buffer that does not play waits until it does: the slots of values set on the way are never made. The
// source lets go of the old slot before it is given back, since OpenAL keeps a slot in use.
void SecondaryBuffer::settleEffect() {
  if (!source_ || !effect_ || !slotDue_) return;
  const ALuint old = slot_;
  // The new slot is taken before the old one is given back. If the key is unchanged, take()
  // returns the same slot with one more use, and giving back the old use leaves it alive. A result
  // of 0 makes connectEffect() play the buffer without effect.
  slot_ = device_->effectSlots().take(*effect_, this);
  slotDue_ = false;
  connectEffect();
  if (old) device_->effectSlots().giveBack(old);
}

// Filters and slots are copied into the source when set: each change sets them again.
void SecondaryBuffer::connectEffect() {
  if (!source_) return;
  device_->makeCurrent();
  if (effect_ && slot_) {
    alSourcei(source_, AL_DIRECT_FILTER, static_cast<ALint>(directFilter_));
    alSource3i(source_, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot_), 0, static_cast<ALint>(sendFilter_));
  } else {
    // Without a slot the direct sound goes out unfiltered, at full level and not at the mix's
    // direct share.
    alSourcei(source_, AL_DIRECT_FILTER, AL_FILTER_NULL);
    alSource3i(source_, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
  }
}

}  // namespace DSound
