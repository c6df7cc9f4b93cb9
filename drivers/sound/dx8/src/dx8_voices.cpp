// Voice groups, voices, their volumes, and the update that starts, refreshes and services them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "driver_log.h"
#include "dx8_device.h"
#include "sound_errors.h"

namespace Audio {

namespace {

// Volumes reach DirectSound in hundredths of a decibel, between silence and full volume.
LONG hundredths(float decibels) { return static_cast<LONG>(std::trunc(100.0 * decibels)); }

// DirectSound's bounds are -10000 and 0, so a sum of -120 dB, -12000 here, becomes -10000, and +3
// dB, 300 here, becomes 0.
LONG clampedVolume(LONG volume) { return std::min<LONG>(std::max<LONG>(volume, DSBVOLUME_MIN), DSBVOLUME_MAX); }

}  // namespace

Result DX8Device::createGroup(float volume, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t* handle) {
  VoiceGroup* group = new VoiceGroup;
  group->volume = volume;
  *handle = store(groups_, group);
  return 0;
}

// The voices outlive their group, each left without buffer or group and inactive, so that update
// passes over those still queued. They are freed only by destroyVoice.
void DX8Device::destroyGroup(uint32_t handle) {
  VoiceGroup* group = lookUp(groups_, handle);
  if (!group) return;
  for (uint32_t index = 0; index < group->voices.count(); ++index) {
    Voice& voice = *group->voices[index];
    // Stopping comes before the buffer pointer is cleared, because stopPlaying returns at once
    // without a buffer and the playing counters are lowered by the buffer's size.
    stopPlaying(voice);
    voice.buffer = nullptr;
    voice.active = false;
    voice.group = nullptr;
  }
  delete group;
  // The slot is emptied, not removed: a handle is its index plus one, and the other groups'
  // handles must keep their meaning.
  groups_[handle - 1] = nullptr;
}

void DX8Device::setGroupVolume(uint32_t handle, float volume) {
  VoiceGroup* group = lookUp(groups_, handle);
  if (!group) return;
  group->volume = volume;
  for (uint32_t index = 0; index < group->voices.count(); ++index) {
    // Voices that are not playing are left alone here; update applies the volume to a queued voice
    // just before starting it.
    if (group->voices[index]->playing) applyVolume(*group->voices[index]);
  }
}

Result DX8Device::makeVoice(uint32_t groupHandle, float volume, bool is3D, uint32_t* handle) {
  VoiceGroup* group = lookUp(groups_, groupHandle);
  if (!group) return kFailure;
  Voice* voice = new Voice;
  voice->group = group;
  voice->volume = volume;
  voice->is3D = is3D;
  // A new 3-D voice counts as changed, so its default position, velocity and distances are sent
  // when it first starts.
  voice->changed3D = is3D;
  group->voices.add(voice);
  *handle = store(voices_, voice);
  return 0;
}

Result DX8Device::createVoice(uint32_t group, float volume, uint32_t* handle) {
  return makeVoice(group, volume, false, handle);
}

Result DX8Device::create3DVoice(uint32_t group, float volume, uint32_t* handle) {
  return makeVoice(group, volume, true, handle);
}

// Every pointer to the voice that the stream, the group and the start queue hold has to go before
// the delete, or a later update or group call would follow it into freed memory.
void DX8Device::destroyVoice(uint32_t handle) {
  Voice* voice = lookUp(voices_, handle);
  if (!voice) return;
  if (voice->buffer) counters_[kDriverBufferBytes] -= static_cast<int32_t>(voice->buffer->size);
  if (voice->active) stopPlaying(*voice);
  voice->buffer = nullptr;
  // The link is cut only while the stream still names this voice, since another voice may have
  // been given the stream in the meantime.
  if (voice->stream && voice->stream->voice == voice) voice->stream->voice = nullptr;
  voice->stream = nullptr;
  if (voice->group) {
    uint32_t index = 0;
    if (voice->group->voices.locate(voice, index)) voice->group->voices.removeAtOrdered(index);
  }
  unqueueVoice(voice);
  delete voice;
  voices_[handle - 1] = nullptr;
}

void DX8Device::setVoiceVolume(uint32_t handle, float volume) {
  Voice* voice = lookUp(voices_, handle);
  if (!voice) return;
  voice->volume = volume;
  if (voice->playing) applyVolume(*voice);
}

void DX8Device::setVoicePosition(uint32_t handle, float x, float y, float z) {
  Voice* voice = lookUp(voices_, handle);
  if (!voice || !voice->is3D) return;
  voice->position[0] = x;
  voice->position[1] = y;
  voice->position[2] = z;
  // none
  voice->changed3D = true;
}

void DX8Device::setVoiceVelocity(uint32_t handle, float x, float y, float z) {
  Voice* voice = lookUp(voices_, handle);
  if (!voice || !voice->is3D) return;
  voice->velocity[0] = x;
  voice->velocity[1] = y;
  voice->velocity[2] = z;
  voice->changed3D = true;
}

void DX8Device::setVoiceDistances(uint32_t handle, float minimum, float maximum) {
  Voice* voice = lookUp(voices_, handle);
  if (!voice || !voice->is3D) return;
  voice->minimumDistance = minimum;
  voice->maximumDistance = maximum;
  voice->changed3D = true;
}

// A voice stands in the queue at most once. Playing it twice before an update therefore starts it
// once, with the values of the last call.
void DX8Device::queueVoice(Voice* voice) {
  uint32_t index = 0;
  if (!startQueue_.locate(voice, index)) startQueue_.add(voice);
}

void DX8Device::unqueueVoice(Voice* voice) {
  uint32_t index = 0;
  if (startQueue_.locate(voice, index)) startQueue_.removeAtOrdered(index);
}

Result DX8Device::playBuffer(uint32_t voice, uint32_t buffer, bool loop) {
  return playBuffer(voice, buffer, loop, 0.0f);
}

// Nothing sounds yet: the request is stored in the voice and update starts it. A refused call
// returns before any field is changed, so an earlier request stays as it was.
Result DX8Device::playBuffer(uint32_t voiceHandle, uint32_t bufferHandle, bool loop, float startSeconds) {
  Voice* voice = lookUp(voices_, voiceHandle);
  SoundBuffer* buffer = lookUp(buffers_, bufferHandle);
  if (!voice || !buffer) return kFailure;
  if (voice->is3D && buffer->format && buffer->format->channels() > 1) {
    logError(__LINE__, "Can only play mono positional sounds");
    return kFailure;
  }
  // A voice that played a stream plays the buffer now.
  if (voice->stream && voice->stream->voice == voice) voice->stream->voice = nullptr;
  voice->stream = nullptr;
  voice->buffer = buffer;
  voice->loop = loop;
  voice->startTime = startSeconds;
  voice->changed3D = true;
  queueVoice(voice);
  return 0;
}

Result DX8Device::playStream(uint32_t voice, uint32_t stream, bool loop) {
  return queueStream(voice, stream, loop, false);
}

Result DX8Device::restartStream(uint32_t voice, uint32_t stream, bool loop, uint32_t) {
  return queueStream(voice, stream, loop, true);
}

// Data is filled here, before the voice starts, so that the first half is ready when update plays
// the buffer. The voice's own buffer pointer is left for update to set.
Result DX8Device::queueStream(uint32_t voiceHandle, uint32_t streamHandle, bool loop, bool fillAlways) {
  Voice* voice = lookUp(voices_, voiceHandle);
  Stream* stream = lookUp(streams_, streamHandle);
  if (!voice || !stream) return kFailure;
  // The loop flag comes first, so that the fill wraps a looping source; a first half whose data ended in
  // silence, filled before the stream was asked to loop, is filled again from the start.
  stream->loop = loop;
  if (loop && stream->lastFilledHalf == 0 && stream->silenceBytes > 0) resetStream(*stream);
  // A value of -1 means that no half has been filled yet. A stream filled in advance keeps its
  // data unless the caller asks for a restart.
  if (fillAlways || stream->lastFilledHalf == -1) fillHalf(*stream, 0);
  voice->stream = stream;
  stream->voice = voice;
  voice->startTime = 0.0f;
  voice->changed3D = true;
  queueVoice(voice);
  return 0;
}

// The flag changes with update, so a voice just queued still reads false, and one that has run out
// reads true until the next refresh.
Result DX8Device::isPlaying(uint32_t handle, bool* playing) {
  Voice* voice = lookUp(voices_, handle);
  if (!voice) return kFailure;
  *playing = voice->playing;
  return 0;
}

void DX8Device::stopVoice(uint32_t handle) {
  if (Voice* voice = lookUp(voices_, handle)) stopPlaying(*voice);
}

void DX8Device::stopPlaying(Voice& voice) {
  if (!voice.active || !voice.playing || !voice.buffer) return;
  voice.playing = false;
  if (voice.stream) resetStream(*voice.stream);
  if (!voice.buffer->buffer) return;
  const HRESULT stopped = voice.buffer->buffer->Stop();
  if (FAILED(stopped)) {
    logError(__LINE__, "Could not stop voice : %s", soundErrorText(stopped));
    return;
  }
  countStopped(voice);
}

// Needs the voice's buffer still in place, as its size is what the start added to the playing
// bytes.
void DX8Device::countStopped(const Voice& voice) {
  counters_[kVoicesPlaying] -= 1;
  counters_[kPlayingBytes] -= static_cast<int32_t>(voice.buffer->size);
}

// For a plain buffer the byte cursor is turned into seconds: at 44100 mono 16-bit samples a
// second, byte 8820 gives 8820 * 8 / 705600 = 0.1. For a stream the cursor only tells the place
// within the two halves, so streamPosition works out the time.
float DX8Device::voicePosition(uint32_t handle) {
  Voice* voice = lookUp(voices_, handle);
  if (!voice || !voice->buffer || !voice->buffer->buffer || !voice->buffer->format) return 0.0f;
  DWORD cursor = 0;
  const HRESULT result = voice->buffer->buffer->GetCurrentPosition(&cursor, nullptr);
  if (FAILED(result)) {
    logError(__LINE__, "Could not get current position : %s", soundErrorText(result));
    cursor = 0;
  }
  if (voice->stream) return voice->playing ? streamPosition(*voice->stream, cursor) : 0.0f;
  AudioData::Format& format = *voice->buffer->format.get();
  const double bitsPerSecond = double(format.channels()) * format.bitsPerSample() * voice->buffer->rate;
  return bitsPerSecond > 0 ? static_cast<float>(cursor * 8.0 / bitsPerSecond) : 0.0f;
}

void DX8Device::setMasterVolume(float volume) {
  masterVolume_ = volume;
  for (uint32_t handle = 1; handle <= groups_.count(); ++handle) {
    // Passing each group its own volume changes nothing in the group but makes its playing voices
    // take the new sum.
    if (groups_[handle - 1]) setGroupVolume(handle, groups_[handle - 1]->volume);
  }
}

float DX8Device::volumeSum(const Voice& voice) const {
  return masterVolume_ + (voice.group ? voice.group->volume : 0.0f) + voice.volume;
}

// The three volumes are added as decibels, so master -6, group -3 and voice -1 give -10 dB, sent
// as -1000.
void DX8Device::applyVolume(Voice& voice) {
  if (voice.buffer && voice.buffer->buffer) {
    voice.buffer->buffer->SetVolume(clampedVolume(hundredths(volumeSum(voice))));
  }
}

bool DX8Device::startVoice(Voice& voice) {
  if (!voice.buffer) return false;
  // The group is read without a check. This holds because destroyGroup makes its voices inactive,
  // and update starts active ones only.
  setBufferEffect(voice, *voice.buffer, voice.group->effectType);
  applyGroupParameters(voice);
  if (voice.is3D && voice.changed3D) apply3D(voice);
  // The pointer is fetched after the effect is set, since a change of effect type can put a new
  // driver buffer in the old one's place.
  IDirectSoundBuffer8* buffer = voice.buffer->buffer;
  if (!buffer) return false;
  // Hardware is tried first and software second; the start fails only when both refuse.
  HRESULT result = buffer->AcquireResources(DSBPLAY_LOCHARDWARE, 0, nullptr);
  if (FAILED(result)) result = buffer->AcquireResources(DSBPLAY_LOCSOFTWARE, 0, nullptr);
  if (FAILED(result)) {
    logError(__LINE__, "Couldn't acquire resources : %s", soundErrorText(result));
    return false;
  }
  AudioData::Format& format = *voice.buffer->format.get();
  const double frames = double(voice.startTime) * voice.buffer->rate;
  // The start time becomes a byte offset: 0.5 seconds at 44100 mono 16-bit samples is 22050
  // frames, and 16 * 1 * 22050 / 8 = 44100 bytes.
  const DWORD position = static_cast<DWORD>(std::trunc(format.bitsPerSample() * format.channels() * frames / 8));
  result = buffer->SetCurrentPosition(position);
  if (FAILED(result)) {
    logError(__LINE__, "Couldn't set buffer position : %s", soundErrorText(result));
    return false;
  }
  result = buffer->Play(0, 0, voice.loop ? DSBPLAY_LOOPING : 0);
  if (FAILED(result)) {
    logError(__LINE__, "Couldn't play : %s", soundErrorText(result));
    return false;
  }
  return true;
}

// This is where the end of a sound is noticed, by asking DirectSound for the buffer's status.
// Changed 3-D values and the volume are sent again for voices that still play.
void DX8Device::refreshVoice(Voice& voice) {
  if (!voice.active || !voice.playing) return;
  IDirectSoundBuffer8* buffer = voice.buffer ? voice.buffer->buffer : nullptr;
  if (!buffer) {
    voice.playing = false;
    return;
  }
  DWORD status = 0;
  const HRESULT result = buffer->GetStatus(&status);
  if (FAILED(result)) {
    logError(__LINE__, "Could not get buffer status : %s", soundErrorText(result));
    // An unreadable status counts as not playing, so the voice is ended below.
    status = 0;
  } else if (status & DSBSTATUS_BUFFERLOST) {
    logError(__LINE__, "Buffer lost");
  }
  if (!(status & DSBSTATUS_PLAYING)) {
    countStopped(voice);
    buffer->Stop();
    voice.playing = false;
    if (voice.stream) resetStream(*voice.stream);
    return;
  }
  if (voice.is3D && voice.changed3D) apply3D(voice);
  // Setting a neighbouring value first makes DirectSound take the volume again.
  const LONG volume = std::min<LONG>(hundredths(volumeSum(voice)), DSBVOLUME_MAX);
  if (volume <= DSBVOLUME_MIN) return;
  // At 0 the neighbour has to lie below, as full volume is the upper bound; elsewhere it is one
  // above, such as -349 before -350.
  buffer->SetVolume(volume == 0 ? -1 : volume + 1);
  buffer->SetVolume(volume);
}

// Queued voices start first, so the refresh and the stream service that follow already see them as
// playing. Between updates the play calls only leave requests in the queue.
bool DX8Device::update() {
  if (!opened_) return false;
  for (uint32_t index = 0; index < startQueue_.count(); ++index) {
    Voice& voice = *startQueue_[index];
    // Voices whose group was destroyed, or whose earlier start failed, are passed over.
    if (!voice.active) continue;
    if (voice.stream) {
      // A stream plays its buffer looping from the start; the service ends it.
      voice.buffer = &voice.stream->buffer;
      voice.loop = true;
      voice.startTime = 0.0f;
    }
    const int32_t bytes = voice.buffer ? static_cast<int32_t>(voice.buffer->size) : 0;
    // The volume setters reach playing voices only, so changes made while the voice waited are
    // applied now.
    applyVolume(voice);
    if (startVoice(voice)) {
      voice.playing = true;
      counters_[kVoicesPlaying] += 1;
      counters_[kPlayingBytes] += bytes;
    } else {
      voice.active = false;
      counters_[kFailedStarts] += 1;
      counters_[kFailedStartBytes] += bytes;
    }
  }
  // Each request gets one attempt; a failed start is counted and not tried again at the next
  // update.
  startQueue_.clear();
  for (uint32_t index = 0; index < voices_.count(); ++index) {
    if (voices_[index]) refreshVoice(*voices_[index]);
  }
  for (uint32_t index = 0; index < streams_.count(); ++index) {
    if (streams_[index]) serviceStream(*streams_[index]);
  }
  // The listener comes last because 3-D settings are sent deferred: one commit then covers what
  // the starts and the refresh have set.
  commitListener();
  return true;
}

}  // namespace Audio
